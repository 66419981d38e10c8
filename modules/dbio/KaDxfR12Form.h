#ifndef KA_DXF_R12_FORM_H
#define KA_DXF_R12_FORM_H

#include "KaDxfGroupList.h"

#include <string>
#include <string_view>
#include <vector>

// The groups of an object read from a file of R12 or before, in the form files from R13 on give it:
// its handle and owner first, then the subclass markers of its class with each group under the
// subclass that holds it, extended data last. Used when such a drawing is written in a newer version.
class KaDxfR12Form
{
public:
  // A table record (the record's own table name, e.g. "LAYER") owned by its table.
  static void record(const KaDxfGroupList& groups, KaUInt64 handle, KaUInt64 owner, KaDxfGroupList::Builder& out);
  // A table's head; count is its group 70.
  static void table(std::string_view name, KaUInt64 handle, KaInt64 count, KaDxfGroupList::Builder& out);
  // An entity, BLOCK or ENDBLK owned by its block record; a block's name is given by rename when not empty.
  static void entity(const KaDxfGroupList& groups, KaUInt64 handle, KaUInt64 owner, std::string_view rename,
                     KaDxfGroupList::Builder& out);
  // The other way: the groups of an object of R13 or later in the R12 form, without handles, owners,
  // subclass markers and the groups R12 does not know; the codes of the data groups so left out go
  // to dropped (when given), once each in ascending order. False for the types R12 does not have.
  static bool downgrade(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out,
                        std::vector<int>* pDropped = nullptr);
  // A light polyline as the POLYLINE, VERTEX and SEQEND entities of R12, which hold the same
  // vertices, widths, bulges, elevation, thickness and flags; dropped as for downgrade (vertex ids).
  static void polylineOf(const KaDxfGroupList& lwpolyline, KaDxfGroupList::Builder& out, std::vector<int>* pDropped);
  // The points of an object of the oldest versions, each coordinate after its x (files of R10 and
  // before may give all x first, or leave out a y or z). A missing y is written as the 0.0 those
  // versions implied; its code goes to supplied. False (out untouched) when the points are in order.
  static bool orderPoints(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out, std::vector<int>& supplied);
  // The last subclass marker the newer form gives an object of the R12 form (its kind by its flags:
  // "AcDb3dPolyline", "AcDbFaceRecord", ...); empty for a type without markers of its own.
  static std::string_view lastSubclassOf(std::string_view name, const KaDxfGroupList& groups);
  // Whether a block is a paper-space layout's other than the one R12 holds ("*Paper_Space0", ...).
  static bool isMoreLayoutBlock(std::string_view name);
  // The types of table, table record and entity that have an R12 form of the same groups (R12
  // viewports keep their data in extended data: they have none).
  static bool isR12Type(std::string_view name);

  // The model or paper space name of an older block name ("$MODEL_SPACE", "*model_space", ...), or empty.
  static std::string_view layoutBlockName(std::string_view name);
};

#endif
