// Numbered names for a file that must not take the place of another:
// "<stem><ext>", then "<stem>_1<ext>", "<stem>_2<ext>", ...
#pragma once

#include <functional>
#include <string>

namespace kv {

// The numbered name n: "<stem><ext>" for 0, else "<stem>_<n><ext>".
std::string NumberedName(const std::string& stem, const std::string& ext, int n);

// The first numbered name from `first` on, below `limit`, that `take`
// accepts; empty when it accepts none.
std::string FirstFreeName(const std::string& stem, const std::string& ext, int first, int limit,
    const std::function<bool(const std::string& name)>& take);

} // namespace kv
