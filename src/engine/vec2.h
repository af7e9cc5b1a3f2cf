#pragma once

#include <ostream>

// A position or offset in logical pixels; origin top left, y grows downwards.
class Vec2 {
public:
    Vec2(double x, double y);
    Vec2(const Vec2& other);
    Vec2& operator=(const Vec2& other);

    double getX() const;
    double getY() const;

    Vec2 operator+(const Vec2& r) const;
    Vec2 operator-(const Vec2& r) const;
    Vec2 operator*(double r) const;
    Vec2& operator+=(const Vec2& r);
    Vec2& operator-=(const Vec2& r);
    Vec2& operator*=(double r);

private:
    double x;
    double y;
};

Vec2 operator*(double d, const Vec2& v);
// Writes "(x, y)" with the stream's current number formatting.
std::ostream& operator<<(std::ostream& out, const Vec2& v);
