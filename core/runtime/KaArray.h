/*
 * Stores a growable sequence in a counted block and splits it off from other holders only when
 * somebody writes. Code that writes elements first makes the block its own, through unshare if the
 * capacity is enough, or through makeRoom and growForOne if more slots are needed. These meet in
 * copyBuffer, which chooses the new capacity and then reallocates, moves or copies. Elements are
 * built and destroyed through the policy class A, and m_nLength is raised only after the new slots
 * are built, so releaseBuffer can rely on it. Pointers and iterators go stale as soon as a call
 * replaces the block.
 */
#ifndef KA_ARRAY_H
#define KA_ARRAY_H

#include "KaAlloc.h"
#include "KaArrayBuffer.h"
#include "KaClrMemAllocator.h"
#include "KaError.h"
#include "KaMemoryAllocator.h"
#include "KaObjectsAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Dynamic array with copy-on-write sharing. The object is one pointer to the first element slot; the
// 16-byte KaArrayBuffer header lies just before it. Copies share the buffer until one of them writes,
// and every empty array shares the run-time library's static empty buffer.
template <class T, class A = KaObjectsAllocator<T>>
class KaArray
{
public:
  using value_type = T;
  using size_type = unsigned int;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  // The static buffer is counted like any other, so the destructor needs no special case. Nothing
  // is allocated, which is what allows noexcept here.
  KaArray() noexcept : m_pData(emptyData()) { ++KaArrayBuffer::g_empty_array_buffer.m_nRefCounter; }

  // A grow step of 0 means 8.
  explicit KaArray(size_type physicalLength, int growLength = 8) : m_pData(nullptr)
  {
    // The first argument is a capacity, not a length: KaArray(10) has 10 slots, not rounded to the
    // grow step, and 0 elements. A negative grow step is taken as a percentage, see copyBuffer.
    KaArrayBuffer* pBuffer = allocateBuffer(physicalLength, growLength == 0 ? 8 : growLength);
    m_pData = dataOf(pBuffer);
  }

  KaArray(const KaArray& source) noexcept : m_pData(source.m_pData) { ++buffer()->m_nRefCounter; }

  // The block changes hands with its count untouched. The source must point to a valid buffer
  // again, because its destructor and length() read the header in front of m_pData.
  KaArray(KaArray&& source) noexcept : m_pData(source.m_pData)
  {
    ++KaArrayBuffer::g_empty_array_buffer.m_nRefCounter;
    source.m_pData = emptyData();
  }

  ~KaArray() { releaseBuffer(buffer()); }

  KaArray& operator=(const KaArray& source) noexcept
  {
    // Counting the source first makes self-assignment harmless.
    ++source.buffer()->m_nRefCounter;
    KaArrayBuffer* pOld = buffer();
    m_pData = source.m_pData;
    releaseBuffer(pOld);
    return *this;
  }

  // Self-assignment needs the test here: without it m_pData would be set to the static buffer and
  // the array's own block released, losing the contents.
  KaArray& operator=(KaArray&& source) noexcept
  {
    if (this != &source)
    {
      KaArrayBuffer* pOld = buffer();
      m_pData = source.m_pData;
      ++KaArrayBuffer::g_empty_array_buffer.m_nRefCounter;
      source.m_pData = emptyData();
      releaseBuffer(pOld);
    }
    return *this;
  }

  // Lengths

  size_type size() const { return buffer()->m_nLength; }
  size_type length() const { return buffer()->m_nLength; }
  size_type logicalLength() const { return buffer()->m_nLength; }
  size_type physicalLength() const { return buffer()->m_nAllocated; }
  bool empty() const { return buffer()->m_nLength == 0; }
  bool isEmpty() const { return buffer()->m_nLength == 0; }
  int growLength() const { return buffer()->m_nGrowBy; }

  // A positive value is a step in elements, a negative one a percentage, and 0 leaves the setting
  // alone. Unsharing comes first because the step is kept in the header, where a write would also
  // change it for the other holders.
  KaArray& setGrowLength(int growLength)
  {
    if (growLength != 0)
    {
      unshare();
      buffer()->m_nGrowBy = growLength;
    }
    return *this;
  }

  // Only grows, and to exactly the number asked for. If the capacity is already enough, a shared
  // block stays shared, so a later write may still allocate.
  KaArray& reserve(size_type physicalLength)
  {
    if (this->physicalLength() < physicalLength)
      setPhysicalLength(physicalLength);
    return *this;
  }

  // A capacity below the length cuts elements: 3 on an array of 5 keeps the first 3. Zero drops
  // everything and goes back to the static buffer, so the array's own grow step is lost as well.
  KaArray& setPhysicalLength(size_type physicalLength)
  {
    if (physicalLength == 0)
    {
      KaArrayBuffer* pOld = buffer();
      ++KaArrayBuffer::g_empty_array_buffer.m_nRefCounter;
      m_pData = emptyData();
      releaseBuffer(pOld);
    }
    else if (physicalLength != this->physicalLength())
    {
      copyBuffer(physicalLength, !isShared(), true);
    }
    return *this;
  }

  void resize(size_type logicalLength)
  {
    const size_type oldLength = length();
    if (logicalLength > oldLength)
    {
      makeRoom(logicalLength);
      // What the new slots hold is decided by A; KaClrMemAllocator, for one, fills them with zero
      // bytes.
      A::defaultConstructFill(m_pData + oldLength, logicalLength - oldLength);
      buffer()->m_nLength = logicalLength;
    }
    else if (logicalLength < oldLength)
    {
      if (isShared())
      {
        // Copies just the elements that stay, instead of copying all and destroying the surplus.
        // The other holders keep the old block in full.
        copyBuffer(logicalLength, false, false);
      }
      else
      {
        A::destroy(m_pData + logicalLength, oldLength - logicalLength);
        buffer()->m_nLength = logicalLength;
      }
    }
  }

  // Grows with copies of the value, which may be an element of this array.
  void resize(size_type logicalLength, const T& value)
  {
    const size_type oldLength = length();
    if (logicalLength <= oldLength)
    {
      resize(logicalLength);
      return;
    }
    // Taken before makeRoom, which may free the block the value lies in.
    T copy(value);
    makeRoom(logicalLength);
    size_type built = oldLength;
    try
    {
      for (; built < logicalLength; ++built)
        A::copyConstruct(m_pData + built, copy);
    }
    catch (...)
    {
      // The length still says oldLength, so nothing else would destroy the slots built so far.
      // With an old length of 2 and a throw at slot 4, slots 2 and 3 are destroyed here.
      A::destroy(m_pData + oldLength, built - oldLength);
      throw;
    }
    buffer()->m_nLength = logicalLength;
  }

  KaArray& setLogicalLength(size_type logicalLength)
  {
    resize(logicalLength);
    return *this;
  }

  // Adding

  void push_back(const T& value) { append(value); }
  void push_back(T&& value) { appendMove(value); }

  // Returns the index of the new element. Where the value lives matters only if the buffer is
  // about to be replaced; with a free slot in an unshared block nothing moves, and an element of
  // this array can be copied directly.
  size_type append(const T& value)
  {
    const size_type index = length();
    if (needsRoomForOne())
    {
      if (isInside(&value))
      {
        // The element lives in the buffer about to be replaced.
        T copy(value);
        growForOne();
        A::moveConstruct(m_pData + index, copy);
      }
      else
      {
        growForOne();
        A::copyConstruct(m_pData + index, value);
      }
    }
    else
    {
      A::copyConstruct(m_pData + index, value);
    }
    buffer()->m_nLength = index + 1;
    return index;
  }

  // The returned reference points into the block, so it goes stale when a later call replaces that
  // block.
  T& append()
  {
    const size_type index = length();
    if (needsRoomForOne())
      growForOne();
    A::defaultConstructFill(m_pData + index, 1);
    buffer()->m_nLength = index + 1;
    return m_pData[index];
  }

  size_type appendMove(T& value)
  {
    const size_type index = length();
    if (needsRoomForOne())
    {
      // growForOne may free the block the value lies in, so an element of this array is moved to a
      // local first. Its old slot stays in the array, holding whatever the move left there.
      if (isInside(&value))
      {
        T moved(std::move(value));
        growForOne();
        A::moveConstruct(m_pData + index, moved);
      }
      else
      {
        growForOne();
        A::moveConstruct(m_pData + index, value);
      }
    }
    else
    {
      A::moveConstruct(m_pData + index, value);
    }
    buffer()->m_nLength = index + 1;
    return index;
  }
  size_type appendMove(T&& value) { return appendMove(static_cast<T&>(value)); }

  // Index equal to the length appends.
  KaArray& insertAt(size_type index, const T& value)
  {
    if (index > length())
      throw KaError_InvalidIndex();
    // Copied before room is made, since the value may be an element of this array that the tail
    // shift would overwrite.
    T copy(value);
    insertLocal(index, copy);
    return *this;
  }

  KaArray& insertAtMove(size_type index, T& value)
  {
    if (index > length())
      throw KaError_InvalidIndex();
    T moved(std::move(value));
    insertLocal(index, moved);
    return *this;
  }
  KaArray& insertAtMove(size_type index, T&& value) { return insertAtMove(index, static_cast<T&>(value)); }

  // The position becomes an index before the insertion, because the block may be replaced; the
  // result points into the current block.
  iterator insert(const_iterator position, const T& value)
  {
    const size_type index = indexOf(position);
    insertAt(index, value);
    return m_pData + index;
  }

  // The range may lie inside this array.
  void insert(const_iterator position, const_iterator first, const_iterator last)
  {
    // Builds the range at the end and rotates it into place: inserting x y at index 1 of a b c
    // first gives a b c x y, then a x y b c. The position is turned into an index early, before
    // the block can change.
    const size_type oldLength = length();
    if (!isPositionIn(position) || last < first)
      throw KaError(eInvalidInput);
    const size_type index = empty() ? 0 : static_cast<size_type>(position - m_pData);
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (count == 0)
      return;
    // Tested while the count is still a size_t; the cast below would cut a larger one to 32 bits.
    if (count > UINT32_MAX - oldLength)
      throw KaError(eOutOfMemory);
    const size_type newLength = oldLength + static_cast<size_type>(count);

    // An extra reference keeps the source alive; it also makes the buffer count as shared,
    // so the room is made in a new buffer and the shifting below cannot overwrite the source.
    KaArrayBuffer* pHeld = nullptr;
    if (isInside(first))
    {
      pHeld = buffer();
      ++pHeld->m_nRefCounter;
    }
    try
    {
      makeRoom(newLength);
      A::copyConstructRange(m_pData + oldLength, first, static_cast<size_type>(count));
    }
    catch (...)
    {
      if (pHeld)
        releaseBuffer(pHeld);
      throw;
    }
    buffer()->m_nLength = newLength;
    if (pHeld)
      releaseBuffer(pHeld);
    std::rotate(m_pData + index, m_pData + oldLength, m_pData + newLength);
  }

  // Removing

  KaArray& removeAt(size_type index)
  {
    // Assigns the tail one slot down, then destroys the slot left over: removing index 1 of a b c
    // d moves two elements and destroys slot 3. Without unsharing first, other holders would see
    // the shift.
    const size_type oldLength = length();
    if (index >= oldLength)
      throw KaError_InvalidIndex();
    unshare();
    A::move(m_pData + index, m_pData + index + 1, oldLength - index - 1);
    A::destroy(m_pData + oldLength - 1, 1);
    buffer()->m_nLength = oldLength - 1;
    return *this;
  }

  iterator erase(const_iterator position)
  {
    // The end position passes this test but is still refused, as removeAt throws for an index
    // equal to the length.
    if (!isPositionIn(position))
      throw KaError_InvalidIndex();
    const size_type index = empty() ? 0 : static_cast<size_type>(position - m_pData);
    removeAt(index);
    return m_pData + index;
  }

  // Both ends included.
  KaArray& removeSubArray(size_type startIndex, size_type endIndex)
  {
    const size_type oldLength = length();
    if (startIndex >= oldLength || endIndex >= oldLength)
      throw KaError_InvalidIndex();
    if (endIndex < startIndex)
      throw KaError(eInvalidIndex);
    unshare();
    // For example, removing 1 to 2 from five elements gives a count of 2: the two elements from
    // slot 3 on move to slot 1, then slots 3 and 4 are destroyed.
    const size_type count = endIndex - startIndex + 1;
    A::move(m_pData + startIndex, m_pData + endIndex + 1, oldLength - endIndex - 1);
    A::destroy(m_pData + oldLength - count, count);
    buffer()->m_nLength = oldLength - count;
    return *this;
  }

  // Does nothing on an empty array, where removeAt would throw.
  KaArray& removeLast()
  {
    const size_type oldLength = length();
    if (oldLength)
    {
      unshare();
      A::destroy(m_pData + oldLength - 1, 1);
      buffer()->m_nLength = oldLength - 1;
    }
    return *this;
  }

  // Removes just the first match at or after the start index. In a non-empty array, a start index
  // past the end throws from find.
  bool remove(const T& value, size_type startIndex = 0)
  {
    size_type index = 0;
    if (!find(value, index, startIndex))
      return false;
    removeAt(index);
    return true;
  }

  // Capacity and grow step survive on both paths; setPhysicalLength(0) is the call that lets go of
  // the memory.
  KaArray& clear()
  {
    KaArrayBuffer* pOld = buffer();
    if (pOld == &KaArrayBuffer::g_empty_array_buffer)
      return *this;
    if (isShared())
    {
      // No element copies: a fresh buffer of the same capacity replaces the shared one.
      m_pData = dataOf(allocateBuffer(pOld->m_nAllocated, pOld->m_nGrowBy));
      releaseBuffer(pOld);
    }
    else
    {
      A::destroy(m_pData, pOld->m_nLength);
      pOld->m_nLength = 0;
    }
    return *this;
  }

  // The range may lie inside this array.
  KaArray& assign(const_iterator first, const_iterator last)
  {
    if (last < first)
      throw KaError(eInvalidInput);
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (count > UINT32_MAX)
      throw KaError(eOutOfMemory);
    KaArrayBuffer* pHeld = nullptr;
    if (isInside(first))
    {
      // Clearing must not destroy the source: held, the buffer counts as shared and clear leaves it alone.
      pHeld = buffer();
      ++pHeld->m_nRefCounter;
    }
    try
    {
      clear();
      if (count)
      {
        // An array on the static buffer passes through clear unchanged and still counts as shared,
        // so it gets a block of its own here. Should the copying then throw, the length is still 0
        // and the array is left empty.
        if (physicalLength() < count || isShared())
          copyBuffer(static_cast<size_type>(count), !isShared(), false);
        A::copyConstructRange(m_pData, first, static_cast<size_type>(count));
        buffer()->m_nLength = static_cast<size_type>(count);
      }
    }
    catch (...)
    {
      if (pHeld)
        releaseBuffer(pHeld);
      throw;
    }
    if (pHeld)
      releaseBuffer(pHeld);
    return *this;
  }

  KaArray& reverse()
  {
    if (length() > 1)
    {
      unshare();
      std::reverse(m_pData, m_pData + length());
    }
    return *this;
  }

  // Searching

  // An empty array answers false for any start index.
  bool find(const T& value, size_type& foundIndex, size_type startIndex = 0) const
  {
    // Linear search with the element's operator==. foundIndex is written only on a match.
    const size_type n = length();
    if (n == 0)
      return false;
    if (startIndex >= n)
      throw KaError_InvalidIndex();
    for (size_type i = startIndex; i < n; ++i)
    {
      if (m_pData[i] == value)
      {
        foundIndex = i;
        return true;
      }
    }
    return false;
  }

  bool contains(const T& value, size_type startIndex = 0) const
  {
    size_type index = 0;
    return find(value, index, startIndex);
  }

  // Access

  const T& at(size_type index) const
  {
    if (index >= length())
      throw KaError_InvalidIndex();
    return m_pData[index];
  }
  // Splits a shared block even if the caller only reads, since the reference it hands out is
  // writable. Reading through a const array avoids that copy.
  T& at(size_type index)
  {
    if (index >= length())
      throw KaError_InvalidIndex();
    unshare();
    return m_pData[index];
  }
  const T& operator[](size_type index) const { return at(index); }
  T& operator[](size_type index) { return at(index); }

  T getAt(size_type index) const { return at(index); }

  KaArray& setAt(size_type index, const T& value)
  {
    // Copied first because at() may replace the block that the value lies in.
    T copy(value);
    at(index) = std::move(copy);
    return *this;
  }

  const T& first() const { return at(0); }
  T& first() { return at(0); }
  // On an empty array length() - 1 wraps to 4294967295, which at() refuses, so first and last both
  // throw there.
  const T& last() const { return at(length() - 1); }
  T& last() { return at(length() - 1); }

  // An empty array gives null for both ends, even if it has capacity, so a loop over it runs zero
  // times.
  const_iterator begin() const { return empty() ? nullptr : m_pData; }
  const_iterator end() const { return empty() ? nullptr : m_pData + length(); }
  // The non-const forms split a shared block, so iterators taken earlier from the const forms may
  // point into the block left behind. Whichever of begin and end runs first does the split, and
  // the other finds it done.
  iterator begin() { return empty() ? nullptr : unshared(); }
  iterator end() { return empty() ? nullptr : unshared() + length(); }

  const T* data() const { return empty() ? nullptr : m_pData; }
  const T* getPtr() const { return data(); }
  T* asArrayPtr() { return empty() ? nullptr : unshared(); }

  bool operator==(const KaArray& other) const
  {
    const size_type n = length();
    if (n != other.length())
      return false;
    for (size_type i = 0; i < n; ++i)
    {
      if (!(m_pData[i] == other.m_pData[i]))
        return false;
    }
    return true;
  }
  bool operator!=(const KaArray& other) const { return !(*this == other); }

private:
  static T* emptyData()
  {
    // Hides the static buffer from the optimiser, which otherwise warns about element reads past its
    // header on paths that the zero logical length makes unreachable.
    KaArrayBuffer* pBuffer = &KaArrayBuffer::g_empty_array_buffer;
    __asm__("" : "+r"(pBuffer));
    return dataOf(pBuffer);
  }
  static T* dataOf(KaArrayBuffer* pBuffer) { return reinterpret_cast<T*>(pBuffer + 1); }
  KaArrayBuffer* buffer() const { return reinterpret_cast<KaArrayBuffer*>(m_pData) - 1; }

  // The static empty buffer always counts as shared, so nothing is ever written into it.
  bool isShared() const
  {
    const KaArrayBuffer* pBuffer = buffer();
    return pBuffer == &KaArrayBuffer::g_empty_array_buffer || pBuffer->m_nRefCounter > 1;
  }

  // Addresses are compared as integers because C++ leaves the order of pointers into different
  // blocks unspecified. For an empty array the range is empty and the answer is false.
  bool isInside(const T* p) const
  {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    return address >= reinterpret_cast<std::uintptr_t>(m_pData) &&
           address < reinterpret_cast<std::uintptr_t>(m_pData + length());
  }

  // Whether a pointer is a position of this array, one past the last element included.
  bool isPositionIn(const T* p) const
  {
    // begin() of an empty array is null, so a null position has to be accepted here.
    if (empty())
      return p == nullptr || p == m_pData;
    // The remainder test refuses addresses between slots: with 8-byte elements, an offset of 12
    // leaves 4 and is no position.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    return address >= reinterpret_cast<std::uintptr_t>(m_pData) &&
           address <= reinterpret_cast<std::uintptr_t>(m_pData + length()) &&
           (address - reinterpret_cast<std::uintptr_t>(m_pData)) % sizeof(T) == 0;
  }

  size_type indexOf(const T* position) const
  {
    if (!isPositionIn(position))
      throw KaError_InvalidIndex();
    return empty() ? 0 : static_cast<size_type>(position - m_pData);
  }

  static std::size_t byteSize(size_type physicalLength)
  {
    // Keeps the product from wrapping, which would give a block smaller than the capacity written
    // in its header.
    if (physicalLength > (SIZE_MAX - sizeof(KaArrayBuffer)) / sizeof(T))
      throw KaError(eOutOfMemory);
    return sizeof(KaArrayBuffer) + static_cast<std::size_t>(physicalLength) * sizeof(T);
  }

  static KaArrayBuffer* allocateBuffer(size_type physicalLength, int growLength)
  {
    // Checked here rather than at class scope, so an array of a type still being declared can be a member.
    static_assert(alignof(T) <= sizeof(KaArrayBuffer), "elements must fit the alignment after the buffer header");
    void* pBlock = karxAlloc(byteSize(physicalLength));
    if (!pBlock)
      throw KaError(eOutOfMemory);
    // A new block has one owner and length 0. The caller raises the length once elements are
    // built, so a block whose filling failed is handed to karxFree directly.
    KaArrayBuffer* pBuffer = ::new (pBlock) KaArrayBuffer;
    pBuffer->m_nRefCounter = 1;
    pBuffer->m_nGrowBy = growLength;
    pBuffer->m_nAllocated = physicalLength;
    pBuffer->m_nLength = 0;
    return pBuffer;
  }

  static void releaseBuffer(KaArrayBuffer* pBuffer) noexcept
  {
    // The static buffer did not come from karxAlloc, so it must not be freed even if its count
    // reaches zero.
    if (--pBuffer->m_nRefCounter == 0 && pBuffer != &KaArrayBuffer::g_empty_array_buffer)
    {
      A::destroy(dataOf(pBuffer), pBuffer->m_nLength);
      karxFree(pBuffer);
    }
  }

  // Gives the array a buffer with room for the wanted length, keeping the first min(length, wanted)
  // elements. Moving is only asked for when the buffer is not shared.
  void copyBuffer(size_type wanted, bool allowMove, bool exact)
  {
    KaArrayBuffer* pOld = buffer();
    const int growBy = pOld->m_nGrowBy;
    const size_type oldLength = pOld->m_nLength;
    size_type newPhysical = wanted;
    if (!exact)
    {
      // A positive step rounds up to a multiple: 9 wanted with a step of 8 gives (9 + 7) / 8 * 8 =
      // 16. The sum is done in 64 bits so that a size near the 32-bit limit is caught.
      if (growBy > 0)
      {
        const std::uint64_t step = static_cast<std::uint64_t>(growBy);
        const std::uint64_t rounded = (static_cast<std::uint64_t>(wanted) + step - 1) / step * step;
        if (rounded > UINT32_MAX)
          throw KaError(eOutOfMemory);
        newPhysical = static_cast<size_type>(rounded);
      }
      else
      {
        // A negative step is a percentage of the current length: 10 elements with -50 give 10 +
        // 500 / 100 = 15. For short arrays the gain can round to nothing, as in 1 + 50 / 100 = 1,
        // so the wanted size is the lower limit.
        const size_type percent = 0u - static_cast<size_type>(growBy);
        newPhysical = oldLength + (oldLength * percent) / 100u;
        if (newPhysical < wanted)
          newPhysical = wanted;
      }
    }
    const size_type kept = std::min(oldLength, wanted);

    // Only a block with a single owner may be reallocated, since the call can move it away from
    // under other holders. The header travels with the block, so the count and grow step carry
    // over, and just capacity and length are set again.
    if (allowMove && A::useRealloc() && oldLength != 0)
    {
      const std::size_t newBytes = byteSize(newPhysical);
      void* pBlock = karxRealloc(pOld, newBytes, byteSize(pOld->m_nAllocated));
      if (!pBlock)
        throw KaError(eOutOfMemory);
      KaArrayBuffer* pBuffer = static_cast<KaArrayBuffer*>(pBlock);
      pBuffer->m_nAllocated = newPhysical;
      pBuffer->m_nLength = kept;
      m_pData = dataOf(pBuffer);
      return;
    }

    KaArrayBuffer* pNew = allocateBuffer(newPhysical, growBy);
    try
    {
      // Other holders still read a shared block, so its elements may be copied but not moved from.
      if (allowMove)
        A::moveConstructRange(dataOf(pNew), m_pData, kept);
      else
        A::copyConstructRange(dataOf(pNew), m_pData, kept);
    }
    catch (...)
    {
      karxFree(pNew);
      throw;
    }
    pNew->m_nLength = kept;
    m_pData = dataOf(pNew);
    // Moved-from elements are still destroyed with the old buffer.
    releaseBuffer(pOld);
  }

  void unshare()
  {
    // Passes the capacity, not the length, so reserved slots survive the split.
    if (isShared())
      copyBuffer(physicalLength(), false, false);
  }
  T* unshared()
  {
    unshare();
    return m_pData;
  }

  // Also true for a shared block with free slots, so that growForOne splits and grows in one copy.
  bool needsRoomForOne() const { return isShared() || length() == physicalLength(); }

  void growForOne()
  {
    const size_type oldLength = length();
    if (oldLength == UINT32_MAX)
      throw KaError(eOutOfMemory);
    // The new capacity follows from the length, not from the old capacity: 3 elements in a shared
    // block of 100 slots, with a step of 8, end up in 8 slots.
    copyBuffer(oldLength + 1, !isShared(), false);
  }

  // Unshared, with at least the wanted number of slots.
  void makeRoom(size_type wanted)
  {
    // The wanted number must not be below the length, or copyBuffer would drop elements from the
    // end.
    if (isShared())
      copyBuffer(wanted, false, false);
    else if (physicalLength() < wanted)
      copyBuffer(wanted, true, false);
  }

  // The value is a local already, so it cannot be lost to the reallocation.
  void insertLocal(size_type index, T& value)
  {
    const size_type oldLength = length();
    if (oldLength == UINT32_MAX)
      throw KaError(eOutOfMemory);
    makeRoom(oldLength + 1);
    if (index == oldLength)
    {
      A::moveConstruct(m_pData + oldLength, value);
      buffer()->m_nLength = oldLength + 1;
      return;
    }
    // Build the new last slot, shift the tail up by assignment from the end, then place the value.
    A::moveConstruct(m_pData + oldLength, m_pData[oldLength - 1]);
    buffer()->m_nLength = oldLength + 1;
    // With 4 elements and index 1, slot 4 has just been built from slot 3; now slots 1 and 2 move
    // to 2 and 3, and slot 1 takes the value. A::move must cope with overlap both ways: upwards
    // here, downwards in removeAt.
    A::move(m_pData + index + 1, m_pData + index, oldLength - 1 - index);
    m_pData[index] = std::move(value);
  }

  // Null only inside the capacity constructor, until its block exists. If that allocation throws,
  // the destructor does not run, so buffer() never has to deal with null.
  T* m_pData;
};

#endif
