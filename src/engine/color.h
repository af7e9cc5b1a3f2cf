/*
 * Keeps four 8-bit channels fixed at construction, with getters to read them; equality compares
 * all four, so colours differing only in alpha are unequal.
 */
#pragma once

// An RGBA colour; alpha 255 is opaque.
class Color {
public:
    // No default constructor, so every colour names all four channels.
    Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a) : r(r), g(g), b(b), a(a) {}

    unsigned char getR() const { return r; }
    unsigned char getG() const { return g; }
    unsigned char getB() const { return b; }
    unsigned char getA() const { return a; }

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};
