/*
 * Implements Vec2's arithmetic. The binary operators build new vectors, while the compound forms
 * change this vector and return it so that calls can chain. A scalar on the left forwards to the
 * member form, so 2 * v equals v * 2.
 */
#include "vec2.h"

Vec2::Vec2(double x, double y) : x(x), y(y) {}
Vec2::Vec2(const Vec2& other) = default;
Vec2& Vec2::operator=(const Vec2& other) = default;

double Vec2::getX() const { return x; }
double Vec2::getY() const { return y; }

Vec2 Vec2::operator+(const Vec2& r) const { return Vec2(x + r.x, y + r.y); }
Vec2 Vec2::operator-(const Vec2& r) const { return Vec2(x - r.x, y - r.y); }
Vec2 Vec2::operator*(double r) const { return Vec2(x * r, y * r); }

Vec2& Vec2::operator+=(const Vec2& r) {
    x += r.x;
    y += r.y;
    return *this;
}

Vec2& Vec2::operator-=(const Vec2& r) {
    x -= r.x;
    y -= r.y;
    return *this;
}

Vec2& Vec2::operator*=(double r) {
    x *= r;
    y *= r;
    return *this;
}

Vec2 operator*(double d, const Vec2& v) { return v * d; }

std::ostream& operator<<(std::ostream& out, const Vec2& v) {
    return out << "(" << v.getX() << ", " << v.getY() << ")";
}
