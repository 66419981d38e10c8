#ifndef KA_DB_BLOCK_TABLE_RECORD_DRAW_H
#define KA_DB_BLOCK_TABLE_RECORD_DRAW_H

class KaDbBlockTableRecord;
class KaGiGeometry;

// The block as an insert shows it, handed to the geometry: the attribute definitions stay out, the insert's
// attributes standing for them.
void kadbDrawInsertedBlock(const KaDbBlockTableRecord* pBlock, KaGiGeometry& geometry);

#endif
