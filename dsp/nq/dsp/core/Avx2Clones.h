#pragma once

// Marks a hot function to be compiled twice, for processors with AVX2 and for the rest; the loader
// picks one when the program starts. The AVX2 build saves register copies and moves (three-operand
// instructions) but fuses no multiply-adds, so both builds give the same results to the bit.
// Clang (the fuzzing build) takes the attribute only where a function is first declared, so it
// builds the one baseline form; the product is built with GCC.
#if defined(__clang__)
#define NQ_AVX2_CLONES
#else
#define NQ_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#endif

// A function built for AVX2 alone, its caller having checked the processor. Clang 16 refuses such a
// function passing vectors by value to the baseline helpers it inlines, so there it takes the baseline
// form: the same operations, so the same values.
#if defined(__clang__)
#define NQ_AVX2_ONLY
#else
#define NQ_AVX2_ONLY __attribute__ ((target ("avx2")))
#endif
