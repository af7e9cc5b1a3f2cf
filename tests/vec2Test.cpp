/*
 * Checks Vec2's arithmetic and stream printing, and asserts at compile time that Object has a
 * virtual destructor and Clickable is abstract.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

#include "clickable.h"
#include "object.h"
#include "vec2.h"

static_assert(std::has_virtual_destructor_v<Object>);
static_assert(std::is_abstract_v<Clickable>);

TEST(Vec2, Arithmetic) {
    Vec2 a(1.5, 2);
    Vec2 b(0.5, -1);
    EXPECT_DOUBLE_EQ((a + b).getX(), 2.0);
    EXPECT_DOUBLE_EQ((a - b).getY(), 3.0);
    EXPECT_DOUBLE_EQ((a * 2).getX(), 3.0);
    EXPECT_DOUBLE_EQ((2 * a).getY(), 4.0);
    // Traced: (1.5, 2) + (0.5, -1) = (2, 1), then minus (1, 1) gives (1, 0), then times 3 gives
    // (3, 0).
    a += b;
    a -= Vec2(1, 1);
    a *= 3;
    EXPECT_DOUBLE_EQ(a.getX(), 3.0);
    EXPECT_DOUBLE_EQ(a.getY(), 0.0);
}

TEST(Vec2, PrintsWithStreamFormatting) {
    std::ostringstream out;
    out << Vec2(1.5, 2) << " " << Vec2(3, -0.5);
    EXPECT_EQ(out.str(), "(1.5, 2) (3, -0.5)");
}
