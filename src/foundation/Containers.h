#pragma once
// Small shared containers: a list of counted interface references, a list of owned
// fixed-size memory blocks, and a growable array of bits.

#include "foundation/Exceptions.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A list of counted references to interfaces (observers, listeners, the images shared by the
// readers and writers of one file section). Entries may be empty.
template <class I>
class TInterfaceList {
public:
    using Ref = std::shared_ptr<I>;

    TInterfaceList() = default;
    TInterfaceList(const TInterfaceList&) = delete;
    TInterfaceList& operator=(const TInterfaceList&) = delete;
    TInterfaceList(TInterfaceList&&) noexcept = default;
    TInterfaceList& operator=(TInterfaceList&&) noexcept = default;

    // Takes a reference and appends it.
    void Add(Ref item) { m_items.push_back(std::move(item)); }

    // Finds the entry by identity, drops the reference and removes the entry. Raises
    // "TInterfaceList.Remove" when it is absent.
    void Remove(const I* item) {
        const int i = IndexOf(item);
        if (i < 0) throw Exception(QStringLiteral("TInterfaceList.Remove"));
        m_items.erase(m_items.begin() + i);
    }
    void Remove(const Ref& item) { Remove(item.get()); }

    // The index of the first entry that is this interface, or -1.
    int IndexOf(const I* item) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item) return static_cast<int>(i);
        return -1;
    }
    int IndexOf(const Ref& item) const { return IndexOf(item.get()); }

    // A new reference to the entry at index; EListError outside the list.
    Ref Get(int index) const {
        if (index < 0 || index >= Count()) throw EListError();
        return m_items[static_cast<size_t>(index)];
    }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Drops every reference and empties the list (also done on destruction).
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Ref> m_items;
};

// A list of memory blocks of one size, created uninitialised and owned by the list.
class TMemorylist {
public:
    explicit TMemorylist(size_t blockSize) : m_blockSize(blockSize) {}
    TMemorylist(const TMemorylist&) = delete;
    TMemorylist& operator=(const TMemorylist&) = delete;
    virtual ~TMemorylist() = default;

    // A new uninitialised block of BlockSize bytes, appended to the list.
    void* NewBlock() {
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(m_blockSize));
        return m_blocks.back().get();
    }
    // The block at index; EListError outside the list.
    void* Items(int index) const {
        if (index < 0 || index >= Count()) throw EListError();
        return m_blocks[static_cast<size_t>(index)].get();
    }
    int Count() const { return static_cast<int>(m_blocks.size()); }
    size_t BlockSize() const { return m_blockSize; }

    // Frees every block.
    virtual void Clear() { m_blocks.clear(); }

private:
    size_t m_blockSize;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
};

// An array of bits stored in 32-bit words that grows on demand; bits never stored read false.
class TBoolArray {
public:
    bool Get(int64_t index) const {
        if (index < 0) return false;
        const uint64_t word = static_cast<uint64_t>(index) / 32;
        if (word >= m_words.size()) return false;
        return (m_words[word] >> (index % 32)) & 1u;
    }

    // Grows the array to index div 32 + 1 words when needed (new words zero), then sets or
    // clears the bit. A negative index is a caller's error (EListError).
    void Put(int64_t index, bool value) {
        if (index < 0) throw EListError();
        const uint64_t word = static_cast<uint64_t>(index) / 32;
        if (word >= m_words.size()) m_words.resize(word + 1, 0u);
        const uint32_t mask = 1u << (index % 32);
        if (value)
            m_words[word] |= mask;
        else
            m_words[word] &= ~mask;
    }

    // Zeroes every stored word (the array keeps its size).
    void Clear() {
        for (uint32_t& w : m_words) w = 0;
    }

    int64_t CountTrue() const {
        int64_t n = 0;
        for (uint32_t w : m_words) n += std::popcount(w);
        return n;
    }

    // The number of 32-bit words stored.
    int WordCount() const { return static_cast<int>(m_words.size()); }

private:
    std::vector<uint32_t> m_words;
};
