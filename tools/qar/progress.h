// One line of progress on the terminal, for work big enough to wait for; nothing when standard
// error is not a terminal or the work is small.
#pragma once

#include <cstdint>

class progress_c {
public:
    progress_c(const char* doing, uint64_t total_bytes);
    ~progress_c() { clear(); }
    progress_c(const progress_c&) = delete;
    progress_c& operator=(const progress_c&) = delete;

    void update(uint64_t done_bytes);
    // Takes the line away, so that what is printed next starts clean.
    void clear();

private:
    const char* doing;
    uint64_t total;
    bool shown;
    int last_percent = -1;
};
