#pragma once
// A directory tree made by a test under the temporary directory and removed
// with everything in it (modes restored first) when the test ends. Names
// are bytes relative to the tree's root.
#include <string>
#include <string_view>

namespace korvane::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    // The absolute path of a name in the tree.
    std::string Path(std::string_view name) const;
    void Dir(std::string_view name, unsigned mode = 0755) const;
    void File(std::string_view name, std::string_view content = {}) const;
    void Link(std::string_view name, std::string_view target) const;
    void Remove(std::string_view name) const;

private:
    std::string root_;
};

} // namespace korvane::test
