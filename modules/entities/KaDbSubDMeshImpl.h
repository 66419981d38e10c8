#ifndef KA_DB_SUB_D_MESH_IMPL_H
#define KA_DB_SUB_D_MESH_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

#include <vector>

class KaDbSubDMesh;

// The record of a mesh, filed as KaDbClassDescription<KaDbSubDMesh> says (KaDbSubDMesh.cpp).
class KaDbSubDMeshImpl : public KaDbEntityImpl
{
public:
  static KaDbSubDMeshImpl* getImpl(const KaDbSubDMesh* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // Why the lists do not make a mesh; empty when they do.
  static KaString fault(std::size_t vertexCount, const std::vector<KaInt32>& faceList,
                        const std::vector<KaInt32>& edgeList, const std::vector<double>& creases);

  KaInt16 m_version = 2;
  KaInt16 m_blendCrease = 0;
  KaInt32 m_level = 0;
  std::vector<KaGePoint3d> m_vertices;
  std::vector<KaInt32> m_faces;
  std::vector<KaInt32> m_edges;
  std::vector<double> m_creases;
  // While reading: which list the next 90 belongs to, and how many it still takes.
  enum class Reading
  {
    kNone,
    kFaces,
    kEdges,
    kAfter,
  } m_reading = Reading::kNone;
  std::size_t m_left = 0;
};

#endif
