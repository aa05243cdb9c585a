// A part of the filter lanes' body (FilterKernelBody.h), compiled with it once per instruction set: the
// model's Newton step -J^-1 F in closed form, split into the factors of a Jacobian and their use on a
// residual. A sample's last step and the next sample's first use the same Jacobian, so its factors, division
// and all, are made once and carried over. Needs the body's V and splat; no include guard, as the body.

/** One Jacobian (diagonal D, couplings C) ready to solve with. With P = D0 D1 D2 and the corner
    E = D3 P - C0 C1 C2 C3, the forward sweep without divisions gives n1 = d1z D0, n2 = d2z D0 D1, n3 = d3z P,
    and d4 = (C3 n3 - F3 P) / E. Each back-substituted step is affine in d4, delta_j = (n_j+1 + B_j d4) /
    (D0..Dj) with B_j = C0..Cj, so with w = 1 / (P E) it is w (X_j + w Y_j): a solve waits on no division. */
struct NewtonFactors
{
    V d0, c1, c2, c3, d01, product, w, k0, k1, k2, g0, g1, g2;
};

NQ_LANE_INLINE NewtonFactors factor (const V (&D)[4], const V (&C)[4]) noexcept
{
    NewtonFactors f;
    f.d0 = D[0];
    f.c1 = C[1];
    f.c2 = C[2];
    f.c3 = C[3];
    f.d01 = D[0] * D[1];
    f.product = f.d01 * D[2];
    const V b1 = C[1] * C[0], b2 = C[2] * b1;
    const V corner = D[3] * f.product - C[3] * b2;
    f.w = splat (1.0f) / (f.product * corner);
    f.k2 = corner;
    f.k1 = corner * D[2];
    f.k0 = f.k1 * D[1];
    f.g0 = f.k0 * C[0];
    f.g1 = f.k1 * b1;
    f.g2 = f.k2 * b2;
    return f;
}

NQ_LANE_INLINE void select (M mask, const NewtonFactors& yes, NewtonFactors& to) noexcept
{
    V* const out[] = { &to.d0, &to.c1, &to.c2, &to.c3, &to.d01, &to.product, &to.w,
                       &to.k0, &to.k1, &to.k2, &to.g0, &to.g1, &to.g2 };
    const V* const in[] = { &yes.d0, &yes.c1, &yes.c2, &yes.c3, &yes.d01, &yes.product, &yes.w,
                            &yes.k0, &yes.k1, &yes.k2, &yes.g0, &yes.g1, &yes.g2 };
    for (std::size_t i = 0; i < std::size (out); ++i)
        *out[i] = select (mask, *in[i], *out[i]);
}

NQ_LANE_INLINE void newtonStep (const V (&F)[4], const NewtonFactors& f, V (&delta)[4]) noexcept
{
    const V n1 = -F[0];
    const V n2 = f.c1 * n1 - F[1] * f.d0;
    const V n3 = f.c2 * n2 - F[2] * f.d01;
    const V numerator = (f.c3 * n3 - F[3] * f.product) * f.product;
    delta[0] = (f.k0 * n1 + f.w * (f.g0 * numerator)) * f.w;
    delta[1] = (f.k1 * n2 + f.w * (f.g1 * numerator)) * f.w;
    delta[2] = (f.k2 * n3 + f.w * (f.g2 * numerator)) * f.w;
    delta[3] = numerator * f.w;
}
