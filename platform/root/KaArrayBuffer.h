#ifndef KA_ARRAY_BUFFER_H
#define KA_ARRAY_BUFFER_H

#include "KaRefCounter.h"

// Header that lies just before the first element of every array buffer.
struct KaArrayBuffer
{
  KaRefCounter m_nRefCounter;
  int m_nGrowBy;
  unsigned int m_nAllocated;
  unsigned int m_nLength;

  // Shared by every empty array; counted like any buffer but never freed or written.
  KA_EXPORT static KaArrayBuffer g_empty_array_buffer;
};

static_assert(sizeof(KaArrayBuffer) == 16, "the array buffer header is 16 bytes");

#endif
