/*
 * Builds the matrices that carry XYZ between the D50 and D65 whites and applies them to triples in
 * place. Whites makes both once, and the second is the inverse of the first, so a colour taken
 * there and back returns to itself up to rounding.
 */
#pragma once
// LittleCMS's XYZ is relative to D50; the colour spaces take D65. Bradford's
// adaptation between the two whites, made from its cone matrix.
namespace whites {

using Matrix = double[3][3];

// m = a b
inline void Multiply(const Matrix& a, const Matrix& b, Matrix& m) {
    // m is cleared and summed while a and b are still being read, so it must be neither of them.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                m[i][j] += a[i][k] * b[k][j];
        }
}

// Divides by the determinant, so a must be invertible, and m must be a different matrix from a.
inline void Inverse(const Matrix& a, Matrix& m) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cofactor of (j, i), by the cyclic rule.
            const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
            // The cyclic indices bring the cofactor's sign with them. For i = j = 0 this is
            // a[1][1] a[2][2] - a[1][2] a[2][1].
            m[i][j] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
        }
}

inline void Apply(const Matrix& m, double* xyz) {
    // Copied first because the loop overwrites xyz while later rows still need the old values.
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    for (int i = 0; i < 3; ++i)
        xyz[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

// From D50 (LittleCMS's 0.9642, 1, 0.8249) to D65 (0.95047, 1, 1.08883).
struct Adaptation {
    Matrix toD65;
    Matrix toD50;
    Adaptation() {
        const Matrix cone = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
        const Matrix inverse = {{0.9869929, -0.1470543, 0.1599627},
                                {0.4323053, 0.5183603, 0.0492912},
                                {-0.0085287, 0.0400428, 0.9684867}};
        const double from[3] = {0.9642, 1.0, 0.8249}, to[3] = {0.95047, 1.0, 1.08883};
        double scale[3];
        for (int i = 0; i < 3; ++i) {
            double a = 0, b = 0;
            for (int k = 0; k < 3; ++k)
                a += cone[i][k] * to[k], b += cone[i][k] * from[k];
            // The ratio of the two whites' responses in this cone, so scaling by it turns the D50
            // white's response into D65's.
            scale[i] = a / b;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Inverse times scale times cone: into cone responses, scaled there, and back to
                // XYZ.
                toD65[i][j] = 0;
                for (int k = 0; k < 3; ++k)
                    toD65[i][j] += inverse[i][k] * scale[k] * cone[k][j];
            }
        Inverse(toD65, toD50);
    }
};

inline const Adaptation& Whites() {
    static const Adaptation adaptation;
    return adaptation;
}

}  // namespace whites
