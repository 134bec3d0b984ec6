// Arrays of an element's records whose storage is taken without making the records in it, so that
// a large mesh's records are each written once, by whoever makes them, rather than zeroed first and
// written again once they fall out of the cache.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

template <class T> struct record_storage_deleter_s {
    // The records need no destruction, only their storage freeing.
    void operator()(T* records) const { ::operator delete(records); }
};

template <class T> using record_array_t = std::unique_ptr<T[], record_storage_deleter_s<T>>;

// Room for `n` records, none made yet: each is made in place (`new (records.get() + i) T{...}`) before
// anything reads it.
template <class T> record_array_t<T> allocate_records(size_t n)
{
    static_assert(std::is_trivially_destructible_v<T>, "records are freed without being destroyed");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return record_array_t<T>(static_cast<T*>(::operator new(n * sizeof(T))));
}

// A loop that writes records one after another fetches the record this many ahead: on storage that
// has left the cache, its stores alone keep too few lines on their way to go as fast as the memory.
inline constexpr size_t records_ahead = 256;
