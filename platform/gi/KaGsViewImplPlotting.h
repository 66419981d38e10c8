#ifndef KA_GS_VIEW_IMPL_PLOTTING_H
#define KA_GS_VIEW_IMPL_PLOTTING_H

// What a graphics system's view implementation offers a plot. The graphics system registers a run-time
// class named "KaGsViewImpl"; an object a view answers for that class and that derives from this takes
// the plot's transparency and its wireframe and hidden-line modes.
class KaGsViewImplPlotting
{
public:
  virtual ~KaGsViewImplPlotting() = default;
  virtual void setPlotTransparency(bool on) = 0;
  // Whether the view draws the mode itself; otherwise the plot sets the view's render mode.
  virtual bool isWireframeModeSupported() const = 0;
  virtual void setWireframeMode(bool on) = 0;
  virtual bool isHiddenModeSupported() const = 0;
  virtual void setHiddenMode(bool on) = 0;
};

#endif
