/*
 * Hooks four extensions onto the core's geographic classes while the module is loaded. The init
 * and uninit calls only pass on to attach and detach, which are static and so need no module
 * object. Each addX has its delX under the same pair of class descriptors, so a further extension
 * needs a line in both.
 */
#include "KaGeoDataModule.h"
#include "KaDbGeoCompoundCoordinateSystem.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoData.h"
#include "KaGeoDataCompoundPE.h"
#include "KaGeoDataObjectPE.h"
#include "KaGeoDataSystemPE.h"
#include "KaGeoDataTransformerPE.h"
#include "KaStaticRxObject.h"

namespace
{
// The extensions live as long as the library; the classes hold them only while attached.
KaStaticRxObject<KaGeoDataSystemPE> g_system;
KaStaticRxObject<KaGeoDataCompoundPE> g_compound;
KaStaticRxObject<KaGeoDataTransformerPE> g_transformer;
KaStaticRxObject<KaGeoDataObjectPE> g_object;
} // namespace

void KaGeoDataModule::initApp()
{
  attach();
}

void KaGeoDataModule::uninitApp()
{
  detach();
}

void KaGeoDataModule::attach()
{
  KaDbGeoCoordinateSystem::desc()->addX(KaDbGeoCoordinateSystemPE::desc(), &g_system);
  KaDbGeoCompoundCoordinateSystem::desc()->addX(KaDbGeoCompoundCoordinateSystemPE::desc(), &g_compound);
  KaDbGeoCoordinateSystemTransformer::desc()->addX(KaDbGeoCoordinateSystemTransformerPE::desc(), &g_transformer);
  KaDbGeoData::desc()->addX(KaDbGeoDataPE::desc(), &g_object);
}

void KaGeoDataModule::detach()
{
  // This has to happen before the library is unloaded: the extensions are static objects in it,
  // and a class still holding one would point at memory that is gone.
  KaDbGeoCoordinateSystem::desc()->delX(KaDbGeoCoordinateSystemPE::desc());
  KaDbGeoCompoundCoordinateSystem::desc()->delX(KaDbGeoCompoundCoordinateSystemPE::desc());
  KaDbGeoCoordinateSystemTransformer::desc()->delX(KaDbGeoCoordinateSystemTransformerPE::desc());
  KaDbGeoData::desc()->delX(KaDbGeoDataPE::desc());
}
