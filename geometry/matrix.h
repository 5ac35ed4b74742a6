// The 2-D affine transform of the geometry library (points are row vectors) and two small numeric
// helpers.
#pragma once

class Matrix {
  public:
    Matrix();
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix& other);

    void Copy(const Matrix& other);
    void SetIdentity();
    bool IsIdentity() const { return identity_ != 0; }

    // The element at (row, column); 0 outside 0..2.
    double Get(int row, int column) const;
    // Writes one element (for callers that build a matrix by hand); the identity flag follows.
    void Set(int row, int column, double value);

    // Always true; the identity passes the point through unchanged.
    bool TransformPoint(double x, double y, double& outX, double& outY) const;

    // This becomes other . this: the other mapping runs first, this one after it.
    Matrix& operator*=(const Matrix& other);
    // The product other . this on a copy.
    Matrix operator*(const Matrix& other) const;

    // Each follows the current mapping with the named one.
    void Translate(double tx, double ty);
    void Scale(const double& sx, const double& sy, const double& cx, const double& cy);
    void Mirror(bool negateY, bool negateX);

    // Replaces the matrix by its inverse; false (matrix unchanged) when the determinant is 0.
    bool Invert();
    // The scale factor of a matrix that rotates and scales uniformly.
    double GetScale() const;

  private:
    void UpdateIdentity();

    double m_[3][3];
    unsigned char identity_;
};

// v rounded to the nearer integer when it lies within 0.0001 of one, else v.
double SnapToInteger(double v);
// 0 when a lies strictly inside (b - tolerance, b + tolerance), else 1 when a > b, -1 otherwise.
int CompareWithTolerance(double a, double b, double tolerance);
