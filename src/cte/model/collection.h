#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace cte::model {

// An ordered list that owns its items. Items live on the heap, so a reference returned by
// Add or operator[] stays valid while other items are added or deleted, until the item itself
// is deleted or the list cleared. Copies are deep.
template <typename Item>
class Collection {
  public:
    Collection() = default;
    Collection(const Collection& other) { *this = other; }
    Collection(Collection&&) noexcept = default;
    Collection& operator=(const Collection& other) {
        if (this != &other) {
            std::vector<std::unique_ptr<Item>> copies;
            copies.reserve(other.items_.size());
            for (const auto& item : other.items_) {
                copies.push_back(std::make_unique<Item>(*item));
            }
            items_ = std::move(copies);
        }
        return *this;
    }
    Collection& operator=(Collection&&) noexcept = default;
    ~Collection() = default;

    // Appends a new item with every field at its default.
    Item& Add() { return *items_.emplace_back(std::make_unique<Item>()); }
    std::size_t Count() const { return items_.size(); }
    void Clear() { items_.clear(); }
    void Delete(std::size_t index) {
        checkIndex(index);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    Item& operator[](std::size_t index) {
        checkIndex(index);
        return *items_[index];
    }
    const Item& operator[](std::size_t index) const {
        checkIndex(index);
        return *items_[index];
    }

    template <typename Value, typename Base>
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Base position) : position_(position) {}
        reference operator*() const { return **position_; }
        pointer operator->() const { return position_->get(); }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

      private:
        Base position_{};
    };
    using iterator = Iterator<Item, typename std::vector<std::unique_ptr<Item>>::iterator>;
    using const_iterator =
        Iterator<const Item, typename std::vector<std::unique_ptr<Item>>::const_iterator>;

    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

  private:
    void checkIndex(std::size_t index) const {
        if (index >= items_.size()) {
            throw std::out_of_range(
                fmt::format("Índice {} fora da lista de {} itens.", index, items_.size()));
        }
    }

    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace cte::model
