#pragma once

// Marks a hot function to be compiled twice, for processors with AVX2 and for the rest; the loader
// picks one when the program starts. The AVX2 build saves register copies and moves (three-operand
// instructions) but fuses no multiply-adds, so both builds give the same results to the bit.
#define NQ_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
