#ifndef KA_DB_H
#define KA_DB_H

// The drawing enumerations every layer speaks in.
namespace KaDb
{
enum OpenMode : int
{
  kNotOpen = -1,
  kForRead = 0,
  kForWrite = 1,
  kForNotify = 2
};

// File versions: numbers between the named ones are intermediate versions treated by number.
enum DwgVersion : int
{
  kDHL_Unknown = 0,
  kDHL_R9 = 11,
  kDHL_R10 = 13,
  kDHL_R12 = 16,
  kDHL_R13 = 19,
  kDHL_R14 = 21,
  kDHL_2000 = 23,
  kDHL_2004 = 25,
  kDHL_2007 = 27,
  kDHL_2010 = 29,
  kDHL_2013 = 31,
  kDHL_2018 = 33,
  kDHL_CURRENT = kDHL_2018
};

enum MaintReleaseVer : int
{
  kMRelease0 = 0,
  kMReleaseCurrent = 55
};

enum SaveType : int
{
  kDwg = 0,
  kDxf = 1,
  kDxb = 2
};

enum FilerType : int
{
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kBagFiler = 3, // DXF groups read in two passes: extended data before and after the fields
  kIdXlateFiler = 4,
  kPageFiler = 5,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9
};

enum FilerSeekType : int
{
  kSeekFromStart = 0,
  kSeekFromCurrent = 1,
  kSeekFromEnd = 2
};

enum ReferenceType : int
{
  kSoftPointerRef = 0,
  kHardPointerRef = 1,
  kSoftOwnershipRef = 2,
  kHardOwnershipRef = 3
};

enum DuplicateRecordCloning : int
{
  kDrcNotApplicable = 0,
  kDrcIgnore = 1,
  kDrcReplace = 2,
  kDrcXrefMangleName = 3,
  kDrcMangleName = 4,
  kDrcUnmangleName = 5
};

// What kind of operation fills an id mapping; clone operations and the objects they copy test it.
enum DeepCloneType : int
{
  kDcCopy = 0,
  kDcExplode = 1,
  kDcBlock = 2,
  kDcXrefBind = 3,
  kDcSymTableMerge = 4,
  kDcInsert = 6,
  kDcWblock = 7,
  kDcObjects = 8,
  kDcXrefInsert = 9,
  kDcInsertCopy = 10,
  kDcWblkObjects = 11
};

enum MeasurementValue : int
{
  kEnglish = 0,
  kMetric = 1
};

enum MultiThreadedMode : int
{
  kSTMode = 0,
  kMTLoading = 1,
  kMTRendering = 2
};

// The six orthographic views, 0 for none.
enum OrthographicView : int
{
  kNonOrthoView = 0,
  kTopView = 1,
  kBottomView = 2,
  kFrontView = 3,
  kBackView = 4,
  kLeftView = 5,
  kRightView = 6
};
} // namespace KaDb

#endif
