/*
 * Pins down the conventions of the matrix code: points are row vectors multiplied from the left,
 * so in a product the left factor acts first. Results that pass through sines, cosines or an
 * inverse are compared with a tolerance, while copies and repeated products must match exactly.
 * The last tests bound the error of rsqrt and of the angle conversions.
 */
#include "math/angle.h"
#include "math/matrix34.h"
#include "math/rsqrt.h"
#include "tests/support/vec_near.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float quarter = degrees_to_radians(90.0);

}  // namespace

TEST(matrix, rotations_turn_the_axes_as_row_vectors)
{
    // With row vectors, a turned axis can be read straight off the matrix: +z comes out as the
    // third row, which is (1, 0, 0) for a heading of 90°.
    struct case_s {
        const char* what;
        matrix34_c m;
        vec3_c p;
        vec3_c expected;
    };
    const case_s cases[] = {
        {"heading 90° takes +z to +x", matrix34_c::rotation_y(quarter), {0, 0, 1}, {1, 0, 0}},
        {"heading 90° takes +x to -z", matrix34_c::rotation_y(quarter), {1, 0, 0}, {0, 0, -1}},
        {"pitch 90° takes +z to -y", matrix34_c::rotation_x(quarter), {0, 0, 1}, {0, -1, 0}},
        {"bank 90° takes +x to +y", matrix34_c::rotation_z(quarter), {1, 0, 0}, {0, 1, 0}},
        {"scaling", matrix34_c::scaling({2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
        {"translation", matrix34_c::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
    };
    for (const case_s& c : cases)
        EXPECT_TRUE(vec_near(transform_point(c.p, c.m), c.expected)) << c.what;
    // Directions ignore the translation.
    EXPECT_EQ(transform_direction({1, 1, 1}, matrix34_c::translation({5, 5, 5})), (vec3_c{1, 1, 1}));
}

TEST(matrix, products_apply_the_left_factor_first)
{
    const matrix34_c move = matrix34_c::translation({0, 0, 10});
    const matrix34_c turn = matrix34_c::rotation_y(quarter);
    // The origin moves to z = 10 and is then turned to x = 10. In the other order the turn leaves
    // the origin in place and only the move shows.
    EXPECT_TRUE(vec_near(transform_point({0, 0, 0}, move * turn), {10, 0, 0}));
    EXPECT_TRUE(vec_near(transform_point({0, 0, 0}, turn * move), {0, 0, 10}));
    // The two-argument form multiplies in place from the right.
    matrix34_c in_place = move;
    multiply(in_place, turn);
    EXPECT_EQ(in_place, move * turn);
    // The three-argument form may write over either factor.
    matrix34_c over_b = turn;
    // The second factor is also the output, so a product that wrote its rows before reading all of
    // that factor would fail here.
    multiply(over_b, move, over_b);
    EXPECT_EQ(over_b, move * turn);
}

TEST(matrix, inverse_undoes_a_general_affine_transform)
{
    // The uneven scaling matters: for a pure rotation a transpose would pass as the inverse, but
    // not for this matrix.
    const matrix34_c m = matrix34_c::scaling({2, 0.5f, 3}) * matrix34_c::rotation_z(0.3f) *
                         matrix34_c::rotation_x(-1.1f) * matrix34_c::rotation_y(2.0f) *
                         matrix34_c::translation({4, -5, 6});
    EXPECT_TRUE(matrix_near(m * inverse(m), matrix34_c::identity()));
    EXPECT_TRUE(matrix_near(inverse(m) * m, matrix34_c::identity()));
    EXPECT_TRUE(vec_near(transform_point({-7, 8, 9}, inverse(matrix34_c::translation({-7, 8, 9}))), {0, 0, 0}));
}

TEST(matrix, the_16_float_form_is_the_rows_with_a_fourth_column)
{
    const matrix34_c m{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // The translation lands in elements 12 to 14, and the added column is 0, 0, 0, 1.
    const matrix44_c expected{{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}};
    const matrix44_c actual = to_matrix44(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], expected.m[i]) << i;
}

TEST(math, rsqrt_is_at_least_as_close_as_the_processor_estimate)
{
    // The processor's estimate is within 1.5·2⁻¹² of the true value, relatively.
    for (const float x : {1e-30f, 1e-6f, 0.25f, 1.0f, 2.0f, 3.0f, 1000.0f, 12345.678f, 1e30f}) {
        // Computed in double so that the reference's own rounding is negligible beside the allowed
        // error of about 0.00037.
        const double exact = 1.0 / std::sqrt(double(x));
        EXPECT_LE(std::fabs(rsqrt(x) - exact) / exact, 1.5 / 4096.0) << x;
    }
}

TEST(math, degrees_go_in_and_come_out_as_written)
{
    for (const double degrees : {0.0, 45.0, 90.0, -30.0, 359.5})
        EXPECT_NEAR(radians_to_degrees(degrees_to_radians(degrees)), degrees, 1e-4);
    EXPECT_FLOAT_EQ(degrees_to_radians(180.0), 3.14159265f);
}
