// One command of a script: at most 32 tokens, the first being the command's name, the others
// positional words or NAME=value pairs, read through typed getters. Reading a command allocates
// nothing: tokens and names live in fixed blocks reused for every command, so a text a getter
// returns is valid only until the next command is read.
#pragma once

#include "core/error.h"
#include "demo/line_masks.h"
#include "math/color.h"
#include "math/vec3.h"

#include <array>
#include <cstddef>
#include <cstdint>

using vec4_t = std::array<float, 4>;

class getcommand_c : public error_c {
public:
    static constexpr unsigned max_tokens = 32;
    static constexpr unsigned token_capacity = 256;  // a longer token is cut to 255 characters
    static constexpr unsigned name_capacity = 32;    // a longer name is cut to 31 characters

    explicit getcommand_c(const char* file_name);
    // The token and name texts point into the command's own blocks.
    getcommand_c(const getcommand_c&) = delete;
    getcommand_c& operator=(const getcommand_c&) = delete;

    const char* find(int position) const;
    const char* find(const char* name) const;
    const char* find(const char* name, const char* short_name) const;

    // Required forms stop with a fatal report when the parameter is absent; the others give the default.
    const char* get_string(int position) const;
    const char* get_string(const char* name) const;
    const char* get_string(const char* name, const char* short_name) const;
    const char* get_string(int position, const char* def) const;
    const char* get_string(const char* name, const char* short_name, const char* def) const;

    int32_t get_int(int position) const;
    int32_t get_int(const char* name) const;
    int32_t get_int(const char* name, const char* short_name) const;
    int32_t get_int(int position, int32_t def) const;
    int32_t get_int(const char* name, int32_t def) const;
    int32_t get_int(const char* name, const char* short_name, int32_t def) const;

    float get_float(int position) const;
    float get_float(const char* name) const;
    float get_float(const char* name, const char* short_name) const;
    float get_float(int position, float def) const;
    float get_float(const char* name, float def) const;
    float get_float(const char* name, const char* short_name, float def) const;

    // The required forms read straight into `out`: components the text does not give keep their value.
    // The forms with a default start from zero, so components the text does not give are 0.
    void get_color(int position, color_c* out) const;
    void get_color(const char* name, color_c* out) const;
    void get_color(const char* name, const char* short_name, color_c* out) const;
    color_c get_color(int position, const color_c& def) const;
    color_c get_color(const char* name, const color_c& def) const;
    color_c get_color(const char* name, const char* short_name, const color_c& def) const;

    void get_vec3(int position, vec3_c* out) const;
    void get_vec3(const char* name, vec3_c* out) const;
    void get_vec3(const char* name, const char* short_name, vec3_c* out) const;
    vec3_c get_vec3(int position, const vec3_c& def) const;
    vec3_c get_vec3(const char* name, const vec3_c& def) const;
    vec3_c get_vec3(const char* name, const char* short_name, const vec3_c& def) const;

    void get_vec4(int position, vec4_t* out) const;
    void get_vec4(const char* name, vec4_t* out) const;
    void get_vec4(const char* name, const char* short_name, vec4_t* out) const;
    vec4_t get_vec4(int position, const vec4_t& def) const;
    vec4_t get_vec4(const char* name, const vec4_t& def) const;
    vec4_t get_vec4(const char* name, const char* short_name, const vec4_t& def) const;

    // Tokenises one logical line (comments already cut).
    void tokenize(const char* line);

    unsigned token_count = 0;
    unsigned positional_count = 0;
    // Token i, and its name (the text before its first '=', or empty when it has none).
    const char* params[max_tokens] = {};
    const char* names[max_tokens] = {};

    bool is_named(unsigned token) const { return named_mask & (1u << token); }
    // What the getters saw of the current command, for a checking tool: whether a lookup by name
    // found the token, and whether a number read from it had text the reader passed over.
    bool was_read(unsigned token) const { return read_mask & (1u << token); }
    bool is_malformed(unsigned token) const { return malformed_mask & (1u << token); }

protected:
    // Tokens are read from a window: a copy of up to `window_capacity` bytes of text, classified once,
    // which may hold many lines. Past its text every byte counts as a space.
    static constexpr size_t window_capacity = (line_masks_s::max_words - 1) * 64 - 1;
    void fill_window(const char* from, size_t length);
    // Tokenises the window's text from `from` to `to`; the byte before `from`, if any, is a space.
    void tokenize_window(size_t from, size_t to);

    // Where the window's text was copied from and how long it is; none when the window was last
    // filled from elsewhere, or tokens were stored in it another way.
    const char* window_source = nullptr;
    size_t window_length = 0;
    line_masks_s window_masks;

private:
    static constexpr size_t line_room = 2048;  // longer lines are tokenised byte by byte
    void start_command();
    void tokenize_bytes(const char* begin, const char* end);
    // What a line's tokens come to, counted apart from the members until the line is done, as
    // stores to the texts could alias them.
    struct tally_s {
        unsigned count = 0;
        unsigned positional = 0;
        uint32_t named = 0;
    };
    void check_room(const tally_s& tally);
    void add_token(tally_s& tally, char* token, unsigned length, unsigned equals_at, char* name);
    void keep(const tally_s& tally);

    // Each gives the value back after noting whether the number reader takes all of it.
    const char* as_int(const char* value) const;
    const char* as_float(const char* value) const;
    const char* as_floats(const char* value, unsigned count) const;
    void judge(const char* value, bool whole) const;

    const char* require(int position) const;
    const char* require(const char* name, const char* short_name) const;

    uint32_t named_mask = 0;  // bit i: token i holds an '=', whether or not its name is usable
    mutable uint32_t read_mask = 0;
    mutable uint32_t malformed_mask = 0;

    // The window, with a NUL written at each token's end: tokens lie where they lie in the text, or one
    // after another when a line is too long to classify. It is classified 64 bytes at a time.
    char token_text[max_tokens * token_capacity + 64];
    // Another copy of the window for the names, ended at their '=' (in slots of their own when the
    // tokens are stored one after another).
    char name_text[window_capacity + 1];
};

// The conversions the getters use, for readers that take numbers from other texts.
int32_t text_to_int(const char* text);
float text_to_float(const char* text);
// Reads up to `count` whitespace-separated floats into `out`, stopping at the first word that is
// not a number; returns how many were read.
unsigned text_to_floats(const char* text, float* out, unsigned count);
