// The class library's containers as the client uses them: string list, string array and arrays
// of bytes, 16-bit words and 32-bit double words, each able to store itself in, and load itself
// from, the archive byte form (ArchiveBytes.h): the element count, then the elements in order
// (bytes as they are, words and double words little-endian, strings in their archived form).
// Loading answers false and leaves the container as it was when the bytes are not a whole,
// valid form.
#pragma once

#include "source/center/common/ArchiveBytes.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

// An array of plain values, indexed from 0.
template <typename T> class CValueArray {
public:
    using value_type = T;

    size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // New elements are zero (empty for strings); the others keep their values.
    void SetSize(size_t size) { m_items.resize(size); }
    void RemoveAll() { m_items.clear(); }
    size_t Add(const T& value) {
        m_items.push_back(value);
        return m_items.size() - 1;
    }
    // The index must exist.
    const T& GetAt(size_t index) const { return m_items.at(index); }
    void SetAt(size_t index, const T& value) { m_items.at(index) = value; }
    T& operator[](size_t index) { return m_items.at(index); }
    const T& operator[](size_t index) const { return m_items.at(index); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const CValueArray&) const = default;

protected:
    std::vector<T> m_items;
};

class CByteArray : public CValueArray<uint8_t> {
public:
    // Stores into a storing archive, loads from a loading one.
    bool Serialize(CArchiveBytes& ar) { return ar.IsStoring() ? (Store(ar), true) : Load(ar); }
    void Store(CArchiveBytes& ar) const;
    bool Load(CArchiveBytes& ar);
};

class CWordArray : public CValueArray<uint16_t> {
public:
    // Stores into a storing archive, loads from a loading one.
    bool Serialize(CArchiveBytes& ar) { return ar.IsStoring() ? (Store(ar), true) : Load(ar); }
    void Store(CArchiveBytes& ar) const;
    bool Load(CArchiveBytes& ar);
};

class CDWordArray : public CValueArray<uint32_t> {
public:
    // Stores into a storing archive, loads from a loading one.
    bool Serialize(CArchiveBytes& ar) { return ar.IsStoring() ? (Store(ar), true) : Load(ar); }
    void Store(CArchiveBytes& ar) const;
    bool Load(CArchiveBytes& ar);
};

class CStringArray : public CValueArray<std::string> {
public:
    // Stores into a storing archive, loads from a loading one.
    bool Serialize(CArchiveBytes& ar) { return ar.IsStoring() ? (Store(ar), true) : Load(ar); }
    void Store(CArchiveBytes& ar) const;
    bool Load(CArchiveBytes& ar);
};

// A list of texts in insertion order.
class CStringList {
public:
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    void AddTail(const std::string& text) { m_items.push_back(text); }
    void AddHead(const std::string& text) { m_items.push_front(text); }
    void RemoveAll() { m_items.clear(); }
    // The list must not be empty.
    const std::string& GetHead() const { return m_items.front(); }
    const std::string& GetTail() const { return m_items.back(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const CStringList&) const = default;

    bool Serialize(CArchiveBytes& ar) { return ar.IsStoring() ? (Store(ar), true) : Load(ar); }
    void Store(CArchiveBytes& ar) const;
    bool Load(CArchiveBytes& ar);

private:
    std::list<std::string> m_items;
};
