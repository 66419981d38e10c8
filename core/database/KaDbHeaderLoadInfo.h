#ifndef KA_DB_HEADER_LOAD_INFO_H
#define KA_DB_HEADER_LOAD_INFO_H

#include "KaString.h"

// What the header filer leaves behind while reading a header section: the names of the DIMBLK,
// DIMBLK1 and DIMBLK2 blocks of older files, turned into block ids once the blocks are loaded.
struct KaDbHeaderLoadInfo
{
  KaString m_dimblk;
  KaString m_dimblk1;
  KaString m_dimblk2;
};

#endif
