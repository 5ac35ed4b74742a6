// The 2-D affine transform.
#include "geometry/matrix.h"

#include <cmath>
#include <cstring>

namespace {

// The value of pi that the scale computation has always used.
constexpr double kScalePi = 3.1415926535;

// The product is built in a local array and copied at the end, so out may be the same array as a
// or b; operator*= and Mirror rely on this.
void Multiply(const double a[3][3], const double b[3][3], double out[3][3]) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

} // namespace

Matrix::Matrix() {
    SetIdentity();
}

Matrix::Matrix(const Matrix& other) {
    Copy(other);
}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this != &other)
        Copy(other);
    return *this;
}

void Matrix::Copy(const Matrix& other) {
    std::memcpy(m_, other.m_, sizeof m_);
    identity_ = other.identity_;
}

void Matrix::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_[r][c] = r == c ? 1.0 : 0.0;
    identity_ = 1;
}

double Matrix::Get(int row, int column) const {
    if (row < 0 || row > 2 || column < 0 || column > 2)
        return 0;
    return m_[row][column];
}

void Matrix::Set(int row, int column, double value) {
    if (row < 0 || row > 2 || column < 0 || column > 2)
        return;
    m_[row][column] = value;
    UpdateIdentity();
}

// The comparison is exact, so a matrix off by a rounding error counts as general and merely loses
// the shortcuts. Each direct write to m_ must be followed by this call, because TransformPoint,
// Scale and operator*= trust the flag.
void Matrix::UpdateIdentity() {
    bool id = true;
    for (int r = 0; r < 3 && id; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_[r][c] != (r == c ? 1.0 : 0.0)) {
                id = false;
                break;
            }
    identity_ = id ? 1 : 0;
}

bool Matrix::TransformPoint(double x, double y, double& outX, double& outY) const {
    if (identity_) {
        outX = x;
        outY = y;
        return true;
    }
    // Points are row vectors, so row 2 holds the offset. The third column is not read and there is
    // no division by it.
    outX = x * m_[0][0] + y * m_[1][0] + m_[2][0];
    outY = x * m_[0][1] + y * m_[1][1] + m_[2][1];
    return true;
}

Matrix& Matrix::operator*=(const Matrix& other) {
    if (other.identity_)
        return *this;
    if (identity_) {
        Copy(other);
        return *this;
    }
    // With row vectors the left factor runs first. If this scales by 2 and other moves x by 3, row
    // 2 becomes (6, 0, 1) and x = 1 maps to 8, which is (1 + 3) * 2.
    Multiply(other.m_, m_, m_);
    UpdateIdentity();
    return *this;
}

Matrix Matrix::operator*(const Matrix& other) const {
    Matrix result(*this);
    result *= other;
    return result;
}

void Matrix::Translate(double tx, double ty) {
    for (int r = 0; r < 3; ++r) {
        m_[r][0] += tx * m_[r][2];
        m_[r][1] += ty * m_[r][2];
    }
    UpdateIdentity();
}

void Matrix::Scale(const double& sx, const double& sy, const double& cx, const double& cy) {
    if (identity_) {
        m_[0][0] = sx;
        m_[1][1] = sy;
        // This offset keeps the centre fixed: sx = 2 and cx = 10 give -10, so x = 10 stays at 10
        // and x = 12 goes to 14.
        m_[2][0] = (1 - sx) * cx;
        m_[2][1] = (1 - sy) * cy;
        m_[0][1] = m_[1][0] = 0;
    } else if (cx == 0 && cy == 0) {
        for (int r = 0; r < 3; ++r) {
            m_[r][0] *= sx;
            m_[r][1] *= sy;
        }
    } else {
        m_[0][0] *= sx;
        m_[1][0] *= sx;
        m_[2][0] = sx * m_[2][0] + (1 - sx) * cx;
        m_[0][1] *= sy;
        m_[1][1] *= sy;
        m_[2][1] = sy * m_[2][1] + (1 - sy) * cy;
    }
    UpdateIdentity();
}

void Matrix::Mirror(bool negateY, bool negateX) {
    Matrix mirror;
    if (negateY)
        mirror.m_[1][1] = -1;
    if (negateX)
        mirror.m_[0][0] = -1;
    // Changing the elements directly left mirror's identity flag at 1, so operator*= would skip
    // it. Multiply reads only the elements, and mirror as the right factor runs last.
    Multiply(m_, mirror.m_, m_);
    UpdateIdentity();
}

bool Matrix::Invert() {
    // a refers to m_ itself, so all cofactors and the determinant must be finished before the
    // first element is overwritten.
    const double(&a)[3][3] = m_;
    double cof[3][3];
    cof[0][0] = a[1][1] * a[2][2] - a[2][1] * a[1][2];
    cof[0][1] = -(a[1][0] * a[2][2] - a[2][0] * a[1][2]);
    cof[0][2] = a[1][0] * a[2][1] - a[2][0] * a[1][1];
    cof[1][0] = -(a[0][1] * a[2][2] - a[2][1] * a[0][2]);
    cof[1][1] = a[0][0] * a[2][2] - a[2][0] * a[0][2];
    cof[1][2] = -(a[0][0] * a[2][1] - a[2][0] * a[0][1]);
    cof[2][0] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    cof[2][1] = -(a[0][0] * a[1][2] - a[1][0] * a[0][2]);
    cof[2][2] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
    if (det == 0)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_[r][c] = cof[c][r] / det;
    UpdateIdentity();
    return true;
}

double Matrix::GetScale() const {
    // Snapping the angle to whole degrees lets the exact tests for 90 and -90 succeed despite
    // rounding. There the cosine is almost 0, so the sine is used: elements 0 and 3 give 90
    // degrees and scale 3.
    const double a = SnapToInteger(std::atan2(m_[1][0], m_[0][0]) * 180 / kScalePi);
    double s;
    if (a == 90 || a == -90)
        s = m_[1][0] / std::sin(a * (1.0 / 180) * kScalePi);
    else
        s = m_[0][0] / std::cos(a * (1.0 / 180) * kScalePi);
    return std::fabs(SnapToInteger(s));
}

// Both limits are strict: 2.99995 and 3.00005 give 3, while 3.5 stays as it is.
double SnapToInteger(double v) {
    const double up = std::ceil(v);
    if (up - v < 0.0001)
        return up;
    const double down = std::floor(v);
    if (v - down < 0.0001)
        return down;
    return v;
}

int CompareWithTolerance(double a, double b, double tolerance) {
    if (b - tolerance < a && a < b + tolerance)
        return 0;
    return a > b ? 1 : -1;
}
