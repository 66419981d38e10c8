#ifndef KA_GI_DRAWABLE_TRAITS_H
#define KA_GI_DRAWABLE_TRAITS_H

// What a drawable hands its drawing properties to before it draws; sub-entity traits add the entity's ones.
class KaGiDrawableTraits
{
public:
  virtual ~KaGiDrawableTraits() = default;
};

#endif
