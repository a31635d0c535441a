// Geometry values: points, vectors and the global tolerance that point comparisons use.
#pragma once

class AcGeTol {
  public:
    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double value) { equalPoint_ = value; }
    void setEqualVector(double value) { equalVector_ = value; }

  private:
    double equalPoint_ = 1e-10;
    double equalVector_ = 1e-12;
};

struct AcGeContext {
    // The tolerance that comparisons use when the caller gives none.
    static AcGeTol gTol;
};

class AcGeVector3d {
  public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    double x = 0, y = 0, z = 0;
};

class AcGePoint3d {
  public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    // True when the distance between the two points is within tol.equalPoint().
    bool isEqualTo(const AcGePoint3d& other, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGeVector3d operator-(const AcGePoint3d& other) const {
        return {x - other.x, y - other.y, z - other.z};
    }
    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }

    static const AcGePoint3d kOrigin;
    double x = 0, y = 0, z = 0;
};
