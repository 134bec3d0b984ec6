#include "scene/update_order.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "scene/light.h"
#include "scene/object.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int32_t none = -1;

// The parent, target and dependency of each item as indices into the array; none when not in it.
struct links_s {
    int32_t link[3] = {none, none, none};
};

// Depth-first from every item in array order, without recursion, so that a long chain cannot overflow
// the stack. Reaching an item that is still on the path closes a cycle there.
void check_cycles(const std::vector<links_s>& links, const std::vector<const char*>& names)
{
    enum state_e : uint8_t { unvisited, on_path, done };
    const size_t n = links.size();
    std::vector<state_e> state(n, unvisited);
    std::vector<std::pair<int32_t, int32_t>> path;  // item, next link to follow
    for (size_t start = 0; start < n; ++start) {
        if (state[start] != unvisited)
            continue;
        state[start] = on_path;
        path.emplace_back(int32_t(start), 0);
        while (!path.empty()) {
            auto& [item, next] = path.back();
            if (next == 3) {
                state[item] = done;
                path.pop_back();
                continue;
            }
            const int32_t to = links[item].link[next++];
            if (to == none || state[to] == done)
                continue;
            if (state[to] == on_path)
                fatal(module_z3n, names[to], "Circular dependency!");
            state[to] = on_path;
            path.emplace_back(to, 0);
        }
    }
}

}  // namespace

void build_update_order(const dl_list_c<object_c>& objects, const dl_list_c<light_c>& lights, transformation_c** out)
{
    std::vector<const char*> names;
    int32_t n = 0;
    for (object_c& object : objects) {
        out[n++] = &object;
        names.push_back(object.name.c_str());
    }
    for (light_c& light : lights) {
        out[n++] = &light;
        names.push_back(light.name.c_str());
    }
    if (n == 0)
        return;

    std::unordered_map<const transformation_c*, int32_t> index;
    index.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        index.emplace(out[i], i);
    const auto index_of = [&index](const transformation_c* item) {
        if (!item)
            return none;
        const auto found = index.find(item);
        return found == index.end() ? none : found->second;
    };
    const size_t count = static_cast<size_t>(n);
    std::vector<links_s> links(count);
    for (int32_t i = 0; i < n; ++i)
        links[i] = {{index_of(out[i]->parent), index_of(out[i]->target), index_of(out[i]->dependency())}};
    check_cycles(links, names);
    if (n < 2)
        return;

    // Passes until one makes no exchange: an item with a link further on swaps with its successor and
    // is looked at again at the next position, so it sinks past all its links within one pass.
    std::vector<int32_t> at(count);     // item index at each position
    std::vector<int32_t> where(count);  // position of each item
    for (int32_t i = 0; i < n; ++i)
        at[i] = where[i] = i;
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const links_s& l = links[at[i]];
            const bool later = (l.link[0] != none && where[l.link[0]] > i) ||
                               (l.link[1] != none && where[l.link[1]] > i) ||
                               (l.link[2] != none && where[l.link[2]] > i);
            if (!later)
                continue;
            std::swap(at[i], at[i + 1]);
            where[at[i]] = i;
            where[at[i + 1]] = i + 1;
            exchanged = true;
        }
    }
    std::vector<transformation_c*> items(out, out + n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = items[at[i]];
}
