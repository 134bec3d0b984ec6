// Intrusive doubly linked lists: every owned object is itself a node, and its owner holds the list.
// Appending, unlinking and walking allocate nothing.
#pragma once

#include "core/string.h"

#include <cstdint>

template <typename T> class dl_list_c;

// The links of a node; none at the ends. Only the list changes them.
template <typename T> class dl_node_c {
public:
    T* prev() const { return prev_node; }
    T* next() const { return next_node; }

private:
    friend class dl_list_c<T>;
    T* prev_node = nullptr;
    T* next_node = nullptr;
};

// A node its owner can destroy through the list, whatever its concrete type.
template <typename T> class virtual_dl_node_c : public dl_node_c<T> {
public:
    virtual_dl_node_c() = default;
    virtual ~virtual_dl_node_c() = default;
    virtual_dl_node_c(const virtual_dl_node_c&) = delete;
    virtual_dl_node_c& operator=(const virtual_dl_node_c&) = delete;
};

// A node with a name of its own, copied from the text it was made with.
template <typename T> class virtual_dl_item_c : public virtual_dl_node_c<T> {
public:
    explicit virtual_dl_item_c(const char* given_name) : name(given_name) {}

    const string_c name;
};

// The owner's side: first, last and count. A list owns its nodes and destroys them, last first.
template <typename T> class dl_list_c {
public:
    dl_list_c() = default;
    ~dl_list_c() { destroy_all(); }
    dl_list_c(const dl_list_c&) = delete;
    dl_list_c& operator=(const dl_list_c&) = delete;

    T* first() const { return first_node; }
    T* last() const { return last_node; }
    int32_t count() const { return node_count; }

    // Takes ownership of `node`, which must be in no list.
    void append(T* node)
    {
        node->prev_node = last_node;
        node->next_node = nullptr;
        if (last_node)
            last_node->next_node = node;
        else
            first_node = node;
        last_node = node;
        ++node_count;
    }

    // Gives up ownership of `node`, which must be in this list; its links become none.
    void unlink(T* node)
    {
        if (node->prev_node)
            node->prev_node->next_node = node->next_node;
        else
            first_node = node->next_node;
        if (node->next_node)
            node->next_node->prev_node = node->prev_node;
        else
            last_node = node->prev_node;
        node->prev_node = nullptr;
        node->next_node = nullptr;
        --node_count;
    }

    // The first node in list order whose name equals `name`, letter case ignored; none otherwise.
    T* find(const char* name) const
    {
        for (T* node = first_node; node; node = node->next_node)
            if (equal_nocase(node->name.c_str(), name))
                return node;
        return nullptr;
    }

    // Unlinks and destroys every node, from the last back to the first.
    void destroy_all()
    {
        while (T* node = last_node) {
            unlink(node);
            delete node;
        }
    }

    class iterator {
    public:
        explicit iterator(T* at) : node(at) {}
        T& operator*() const { return *node; }
        T* operator->() const { return node; }
        iterator& operator++()
        {
            node = node->next();
            return *this;
        }
        bool operator==(const iterator& other) const { return node == other.node; }

    private:
        T* node;
    };
    // Walking the list: a loop that unlinks the node it stands on must take the next one first.
    iterator begin() const { return iterator(first_node); }
    iterator end() const { return iterator(nullptr); }

private:
    T* first_node = nullptr;
    T* last_node = nullptr;
    int32_t node_count = 0;
};
