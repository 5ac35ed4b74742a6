// Tests of the transform: products in their order, the identity flag, inversion, the scale of a
// rotation and the two numeric helpers.
#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A rotation by `degrees` (counter-clockwise, points as row vectors) scaled by `s`.
Matrix Rotation(double degrees, double s) {
    // Degrees become radians. Sine stands in row 0 and its negative in row 1 because a point is a
    // row vector on the left: (1, 0) maps to (s cos a, s sin a), a counter-clockwise turn. Set
    // replaces only the named elements, so the rest of the fresh identity stays.
    const double a = degrees * M_PI / 180;
    Matrix m;
    m.Set(0, 0, s * std::cos(a));
    m.Set(0, 1, s * std::sin(a));
    m.Set(1, 0, -s * std::sin(a));
    m.Set(1, 1, s * std::cos(a));
    return m;
}

struct Point2 {
    double x = 0, y = 0;
};

Point2 Apply(const Matrix& m, double x, double y) {
    Point2 p;
    m.TransformPoint(x, y, p.x, p.y);
    return p;
}

} // namespace

// A fresh matrix is the identity, so element (2, 2) is 1. Row 3 and column -1 lie just past the
// two ends of the index range and must read as 0.
TEST(MatrixTest, GetOutsideTheMatrixIsZero) {
    Matrix m;
    EXPECT_EQ(m.Get(3, 0), 0);
    EXPECT_EQ(m.Get(0, -1), 0);
    EXPECT_EQ(m.Get(2, 2), 1);
}

TEST(MatrixTest, IdentityFlagFollowsEveryChangeWithoutTolerance) {
    Matrix m;
    m.Translate(0, 0);
    EXPECT_TRUE(m.IsIdentity());
    // The smallest offsets count: 1e-300 clears the flag, and adding its exact opposite brings the
    // element back to 0 and sets the flag again. A comparison with a tolerance would fail the
    // middle check.
    m.Translate(1e-300, 0);
    EXPECT_FALSE(m.IsIdentity());
    m.Translate(-1e-300, 0);
    EXPECT_TRUE(m.IsIdentity());
    m.Mirror(true, false);
    EXPECT_FALSE(m.IsIdentity());
    m.Mirror(true, false);
    EXPECT_TRUE(m.IsIdentity()); // the negative zeros count as 0
}

// With `a *= b` and `a * b` the right operand acts on the point first. (1, 1) goes to (11, 1) and
// then (22, 2) in the first product, but to (2, 2) and then (12, 2) in the second.
TEST(MatrixTest, ProductAppliesTheOtherMappingFirst) {
    Matrix scale;
    scale.Scale(2, 2, 0, 0);
    Matrix move;
    move.Translate(10, 0);

    Matrix moveThenScale = scale;
    moveThenScale *= move; // move first, then scale
    auto p = Apply(moveThenScale, 1, 1);
    EXPECT_DOUBLE_EQ(p.x, 22);
    EXPECT_DOUBLE_EQ(p.y, 2);

    const Matrix scaleThenMove = move * scale; // scale first, then move
    p = Apply(scaleThenMove, 1, 1);
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 2);
}

// Translate, Scale and Mirror act after what the matrix already does, the opposite order to `*=`.
// Scaling about (1, 1) after a move by (1, 0) takes (0, 0) to (1, 0), then to (1, -1), as only the
// distance from the centre is doubled.
TEST(MatrixTest, TranslateScaleAndMirrorFollowTheCurrentMapping) {
    struct Case {
        const char* name;
        void (*build)(Matrix&);
        double x, y, wantX, wantY;
    } cases[] = {
        {"scale about a point", [](Matrix& m) { m.Scale(2, 3, 1, 1); }, 2, 2, 3, 4},
        {"translate after scale",
         [](Matrix& m) {
             m.Scale(2, 2, 0, 0);
             m.Translate(5, -1);
         },
         1, 1, 7, 1},
        {"scale about origin after translate",
         [](Matrix& m) {
             m.Translate(5, -1);
             m.Scale(2, 2, 0, 0);
         },
         1, 1, 12, 0},
        {"scale about a point after translate",
         [](Matrix& m) {
             m.Translate(1, 0);
             m.Scale(2, 2, 1, 1);
         },
         0, 0, 1, -1},
        {"mirror x after translate",
         [](Matrix& m) {
             m.Translate(3, 4);
             m.Mirror(false, true);
         },
         1, 1, -4, 5},
        {"mirror y", [](Matrix& m) { m.Mirror(true, false); }, 1, 2, 1, -2},
    };
    for (const Case& c : cases) {
        Matrix m;
        c.build(m);
        const auto p = Apply(m, c.x, c.y);
        EXPECT_DOUBLE_EQ(p.x, c.wantX) << c.name;
        EXPECT_DOUBLE_EQ(p.y, c.wantY) << c.name;
    }
}

TEST(MatrixTest, InvertUndoesTheMappingAndRefusesASingularMatrix) {
    Matrix m = Rotation(30, 2);
    m.Translate(4, -7);
    Matrix inverse = m;
    ASSERT_TRUE(inverse.Invert());
    const auto there = Apply(m, 3, 5);
    const auto back = Apply(inverse, there.x, there.y);
    EXPECT_NEAR(back.x, 3, 1e-12);
    EXPECT_NEAR(back.y, 5, 1e-12);

    // Scaling by 0 and clearing (2, 2) leaves nothing but zeros, so no inverse exists. Invert must
    // then return false and leave the elements as they were, which the copy in `before` checks.
    Matrix zero;
    zero.Scale(0, 0, 0, 0);
    zero.Set(2, 2, 0);
    Matrix before = zero;
    EXPECT_FALSE(zero.Invert());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(zero.Get(r, c), before.Get(r, c));
}

// At 90 degrees the diagonal is practically 0 and at 180 it is negative, so the scale can't be
// read from one element or keep its sign. Mirroring makes the determinant negative, yet the scale
// stays 3.
TEST(MatrixTest, ScaleOfAUniformRotation) {
    for (double degrees : {0.0, 45.0, 90.0, 180.0, -90.0, 270.0}) {
        EXPECT_DOUBLE_EQ(Rotation(degrees, 2).GetScale(), 2) << degrees;
    }
    Matrix mirrored;
    mirrored.Scale(3, 3, 0, 0);
    mirrored.Mirror(false, true);
    EXPECT_DOUBLE_EQ(mirrored.GetScale(), 3);
}

TEST(MatrixTest, SnapToInteger) {
    // A value 0.00005 from an integer snaps to it, from either side and below zero too; one 0.0002
    // away comes back unchanged.
    const double cases[][2] = {
        {2.99995, 3}, {3.00005, 3}, {2.9998, 2.9998}, {-1.99999, -2}, {0.5, 0.5}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapToInteger(c[0]), c[1]) << c[0];
}

// A difference equal to the tolerance already counts as unequal: 1.5 against 1.0 with 0.5 gives 1.
// The values are exact in binary, so rounding can't blur the border.
TEST(MatrixTest, CompareWithToleranceTreatsTheBorderAsOutside) {
    struct Case {
        double a, b, tol;
        int want;
    } cases[] = {{1.25, 1.0, 0.5, 0},
                 {2.0, 1.0, 0.5, 1},
                 {1.0, 1.5, 0.5, -1},
                 {1.5, 1.0, 0.5, 1},
                 {0.5, 1.0, 0.5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithTolerance(c.a, c.b, c.tol), c.want) << c.a << " " << c.b;
}
