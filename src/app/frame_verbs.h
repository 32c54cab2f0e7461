// The verbs a front end supplies to the frame loop (app/frame_loop.h). A front end includes
// only this of src/app.
#pragma once

namespace engine {
class Runtime;
}

// What a front end supplies, called by the loop in this order within a frame.
class FrameVerbs {
 public:
  virtual ~FrameVerbs() = default;
  // Handles pending events; player input (pointer, keys, focus) only when `playerInput`, so a
  // scripted run plays the same with and without a window. False once the window was closed.
  virtual bool HandleEvents(engine::Runtime& runtime, bool playerInput) = 0;
  // In play, before the step: walking from the held keys, the pointer captured while playing.
  virtual void UpdateControls(engine::Runtime& runtime, double seconds) = 0;
  virtual void AfterStep(engine::Runtime& runtime) = 0;  // takes the frame's effects
  virtual void Render(engine::Runtime& runtime) = 0;     // into the back buffer
  virtual void Present() = 0;  // shows the frame, and waits until it is drawn without vsync
  virtual bool PacedByDisplay() const = 0;  // presenting waits for the display's refresh
  virtual void FrameTimed(double frameMs, double steppedMs) = 0;  // the frame's figures
};
