#pragma once
// A developer's array-backed binary tree (level order: the children of item i sit at 2i + 1 and
// 2i + 2) with printing traversals. An item equal to -1, or a position never filled, is empty: it is
// not printed and its children are not visited. Printing writes the item and one space.

#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

namespace 二叉树_顺序存储 {

template <class T> class BinaryTree {
  public:
    explicit BinaryTree(size_t capacity, std::ostream& out = std::cout) : data(capacity), _out(&out) {}

    std::vector<std::optional<T>> data;
    size_t count = 0;

    bool Add(T item) {
        if (count >= data.size()) return false;
        data[count++] = std::move(item);
        return true;
    }

    void FirstTraversal() { FirstTraversal(0); }
    void FirstTraversal(size_t index) {
        if (IsEmpty(index)) return;
        Print(index);
        FirstTraversal(index * 2 + 1);
        FirstTraversal(index * 2 + 2);
    }
    void MiddleTraversal() { MiddleTraversal(0); }
    void MiddleTraversal(size_t index) {
        if (IsEmpty(index)) return;
        MiddleTraversal(index * 2 + 1);
        Print(index);
        MiddleTraversal(index * 2 + 2);
    }
    void LastTraversal() { LastTraversal(0); }
    void LastTraversal(size_t index) {
        if (IsEmpty(index)) return;
        LastTraversal(index * 2 + 1);
        LastTraversal(index * 2 + 2);
        Print(index);
    }
    void LayerTraversal() {
        for (size_t i = 0; i < count; ++i)
            if (!IsEmpty(i)) Print(i);
    }

  private:
    bool IsEmpty(size_t index) const {
        if (index >= count || !data[index]) return true;
        if constexpr (requires(const T& t) { t == -1; })
            return *data[index] == -1;
        else
            return false;
    }
    void Print(size_t index) { *_out << *data[index] << ' '; }

    std::ostream* _out;
};

} // namespace 二叉树_顺序存储
