/*
 * Finds a microphone position from its distances to four centres in the plane z = 0, by 200 damped
 * Gauss-Newton steps from the start point.
 */
#include "nq/piano/tools/MicrophoneFit.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::tools
{
std::array<double, 3> fitMicrophone (const std::array<Point, 4>& centres, const std::array<double, 4>& distances,
                                     std::array<double, 3> start)
{
    auto p = start;
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        double jtj[3][3] {}, jtr[3] {};
        for (std::size_t i = 0; i < 4; ++i)
        {
            const double d[3] { p[0] - centres[i].x, p[1] - centres[i].y, p[2] };
            // The floor keeps the divisions by r below finite when p sits exactly on a centre.
            const double r = std::max (1e-9, std::sqrt (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            const double residual = r - distances[i];
            for (int u = 0; u < 3; ++u)
            {
                jtr[u] += d[u] / r * residual;
                for (int v = 0; v < 3; ++v)
                    jtj[u][v] += d[u] / r * d[v] / r;
            }
        }
        // The damping keeps the matrix invertible when the centres lie on one line, where the
        // distances leave one direction undetermined; the determinant then stays at or above about
        // 1e-9.
        for (int u = 0; u < 3; ++u)
            jtj[u][u] += 1e-3;
        const auto det = [] (const double m[3][3])
        {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double dt = det (jtj);
        for (int u = 0; u < 3; ++u)
        {
            // Cramer's rule: the right-hand side replaces column u, and the quotient of the two
            // determinants is the step along that axis.
            double column[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    column[r][c] = c == u ? jtr[r] : jtj[r][c];
            p[(std::size_t)u] -= det (column) / dt;
        }
        p[2] = std::max (p[2], 0.05); // the microphones stay in front of the board
    }
    return p;
}
} // namespace nq::piano::tools
