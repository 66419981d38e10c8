#ifndef ZEV_PROGRESS_VIEW_H
#define ZEV_PROGRESS_VIEW_H

#include <string>

// What shows a batch's progress: the window's status line and bars. A command line has none.
class ZevProgressView
{
public:
  enum Bar
  {
    kFileBar,
    kMeterBar
  };

  virtual ~ZevProgressView() = default;

  // The status line's text (UTF-8), or the text appended to it.
  virtual void showStatus(const std::string& text, bool append) = 0;
  virtual bool hasBar(Bar bar) const = 0;
  // From 0 to max, at 0.
  virtual void setRange(Bar bar, int max) = 0;
  virtual void setValue(Bar bar, int value) = 0;
  // Moved on, never past its maximum.
  virtual void step(Bar bar, int steps) = 0;
  // Lets the window repaint and take its buttons' presses.
  virtual void processEvents() = 0;
};

#endif
