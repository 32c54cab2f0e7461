/*
 * Paints what lies over the game's UI through one shared UiPainter, working from state handed in
 * on each call. Sizes are written in layout units and multiplied by the view's scale to give
 * pixels. Ads is the one method that leaves something behind: the rects of the close button and of
 * a banner, which the header's accessors hand out for testing taps. Those rects describe the last
 * call of Ads, so they have to be read after it and with the same view.
 */
#include "app/desktop/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {
namespace {

using services::FullScreenKind;

constexpr RGBA8 kAdYellow{244, 211, 94, 255};
constexpr RGBA8 kInk{33, 37, 41, 255};
constexpr RGBA8 kPaper{242, 244, 247, 255};
constexpr RGBA8 kWhite{255, 255, 255, 255};

bool Rewarded(FullScreenKind k) {
  return k == FullScreenKind::PrimaryRewarded || k == FullScreenKind::SecondRewarded;
}

// None, or a value outside the list, gives an empty string rather than null, so the result can go
// straight to Text.
const char* Title(FullScreenKind k) {
  switch (k) {
    case FullScreenKind::PrimaryInterstitial:
    case FullScreenKind::SecondInterstitial:
      return "Interstitial ad";
    case FullScreenKind::PrimaryRewarded:
    case FullScreenKind::SecondRewarded:
      return "Rewarded video";
    case FullScreenKind::PrimaryBannerTarget:
      return "Sponsored page";
    case FullScreenKind::None:
      break;
  }
  return "";
}

// Whatever is not one of the two second-network kinds counts as primary, PrimaryBannerTarget
// included.
const char* Network(FullScreenKind k) {
  return k == FullScreenKind::SecondInterstitial || k == FullScreenKind::SecondRewarded
             ? "Second network (simulated)"
             : "Primary network (simulated)";
}

}  // namespace

// The sprites are looked up by name once and kept as pointers into the painter's atlas, so the
// painter and its atlas entries have to outlive this object and stay where they are.
OverlayPainter::OverlayPainter(UiPainter& painter)
    : painter_(painter),
      white_(&painter.Atlas().Find("white")),
      panel_(&painter.Atlas().Find("panel")),
      round_(&painter.Atlas().Find("round")),
      circle_(&painter.Atlas().Find("circle")),
      close_icon_(&painter.Atlas().Find("close")),
      play_(&painter.Atlas().Find("play")),
      bar_back_(&painter.Atlas().Find("bar_back")),
      bar_fill_(&painter.Atlas().Find("bar_fill")) {}

// Both rects are emptied first and set again only by what is drawn in this call, so an ad that has
// gone leaves no place to tap.
void OverlayPainter::Ads(const services::AdScreenState& ads, const UiView& view) {
  const float s = view.scale, w = view.pixelWidth, h = view.pixelHeight;
  close_ = banner_ = {};
  char line[96];
  // Banners first: a full-screen ad covers them.
  for (const services::VisibleBanner& b : ads.banners) {
    // PlaceBanner works in layout units, so the pixel size is divided by the scale going in and
    // its answer multiplied by it coming out: 1280 pixels at scale 2 are 640 units.
    const services::BannerArea a = services::PlaceBanner(b, w / s, h / s);
    const float x = a.x * s, y = a.y * s, bw = a.w * s, bh = a.h * s;
    painter_.Sprite(*white_, x, y, x + bw, y + bh, {16, 20, 26, 120});
    painter_.Sprite(*white_, x + 2 * s, y + 2 * s, x + bw - 2 * s, y + bh - 2 * s, kPaper);
    // The badge keeps 8 units clear above and below: a banner 50 units high gets one 34 high and
    // 44.2 wide.
    const float badge = bh - 16 * s;
    painter_.Sprite(*round_, x + 8 * s, y + 8 * s, x + 8 * s + badge * 1.3f, y + bh - 8 * s,
                    kAdYellow);
    painter_.Text("Ad", {badge * 0.6f, 1, false}, {x + 8 * s, y + 8 * s, badge * 1.3f, badge},
                  kInk);
    // The text starts 8 units after the badge and stops 8 before the banner's right edge. In a
    // banner of 320 by 50 units that is from 60.2, leaving a width of 251.8.
    const float tx = x + 16 * s + badge * 1.3f;
    painter_.Text("Your game could be here", {bh * 0.34f, 0, false},
                  {tx, y + 4 * s, bw - (tx - x) - 8 * s, bh * 0.5f}, kInk);
    painter_.Text("Simulated banner", {bh * 0.26f, 0, false},
                  {tx, y + bh * 0.5f, bw - (tx - x) - 8 * s, bh * 0.42f}, {90, 98, 110, 255});
    // Each banner overwrites the one before, so the last in the list is the one that can be
    // tapped.
    banner_ = {x, y, bw, bh};
  }
  // An ad that is chosen but has not started draws nothing, and the close button's rect stays
  // empty.
  if (ads.fullScreen == FullScreenKind::None || !ads.fullScreenStarted) return;

  // The ad takes the whole screen, as it does on a phone.
  painter_.Sprite(*white_, 0, 0, w, h, {12, 15, 20, 250});
  // The card is at most 760 by 430 units and leaves at least 20 units at either side and 80 above
  // and below. A screen of 600 by 500 units gets a card of 560 by 340.
  const float cw = std::min(760 * s, w - 40 * s), ch = std::min(430 * s, h - 160 * s);
  const float cx = (w - cw) / 2, cy = (h - ch) / 2;
  painter_.Sprite(*panel_, cx, cy, cx + cw, cy + ch, {38, 48, 72, 255});
  painter_.Sprite(*round_, cx + 24 * s, cy + 24 * s, cx + 84 * s, cy + 56 * s, kAdYellow);
  painter_.Text("Ad", {22 * s, 1, false}, {cx + 24 * s, cy + 24 * s, 60 * s, 32 * s}, kInk);
  painter_.Text(Title(ads.fullScreen), {46 * s, 1, false}, {cx, cy + 60 * s, cw, 64 * s}, kWhite);
  painter_.Text(Network(ads.fullScreen), {22 * s, 1, false}, {cx, cy + 124 * s, cw, 30 * s},
                {200, 206, 216, 255});
  // The "video": a play mark over a bar of how much has played.
  const float icon = 84 * s, ix = (w - icon) / 2, iy = cy + 168 * s;
  painter_.Sprite(*circle_, ix - 10 * s, iy - 10 * s, ix + icon + 10 * s, iy + icon + 10 * s,
                  {255, 255, 255, 40});
  painter_.Sprite(*play_, ix, iy, ix + icon, iy + icon, kWhite);
  // The tiny lower limit keeps the division below defined when the ad's length is zero.
  const double total = std::max(ads.playSeconds, 1e-6);
  // With 12 of 30 seconds left this is 1 - 12 / 30 = 0.6; the clamp holds the bar within its track
  // if the remaining time runs below zero or above the total.
  const float played = static_cast<float>(std::clamp(1 - ads.remainingSeconds / total, 0.0, 1.0));
  const float bx = cx + 60 * s, bwid = cw - 120 * s, by = cy + ch - 110 * s, bh = 22 * s;
  painter_.Sprite(*bar_back_, bx, by, bx + bwid, by + bh, {20, 26, 38, 255});
  // The fill is never narrower than it is high, so a stub of 22 units shows even before anything
  // has played.
  painter_.Sprite(*bar_fill_, bx, by, bx + std::max(bwid * played, bh), by + bh, kAdYellow);
  // Rounded up, so 4.2 seconds left reads as 5 and 0 appears only when no time is left.
  const int secs = static_cast<int>(std::ceil(std::max(ads.remainingSeconds, 0.0)));
  if (Rewarded(ads.fullScreen)) {
    std::snprintf(line, sizeof line, "Reward in %d s", secs);
  } else {
    std::snprintf(line, sizeof line, "Closes in %d s", secs);
  }
  painter_.Text(line, {26 * s, 1, false}, {cx, by + bh + 14 * s, cw, 34 * s}, kWhite);

  // The close button, top right; a rewarded video closed early pays nothing.
  const float size = 64 * s, x0 = w - size - 20 * s, y0 = 20 * s;
  painter_.Sprite(*round_, x0, y0, x0 + size, y0 + size, {255, 255, 255, 235});
  painter_.Sprite(*close_icon_, x0 + 8 * s, y0 + 8 * s, x0 + size - 8 * s, y0 + size - 8 * s, kInk);
  painter_.Text(Rewarded(ads.fullScreen) ? "Skip" : "Close", {20 * s, 1, false},
                {x0 - 20 * s, y0 + size + 4 * s, size + 40 * s, 26 * s}, kWhite);
  // The tap area is the plate alone; the label under it lies outside.
  close_ = {x0, y0, size, size};
}

void OverlayPainter::Toast(const EffectTracker::Toast& toast, double age, const UiView& view) {
  if (age < 0 || age > EffectTracker::kToastSeconds) return;
  const float s = view.scale, w = view.pixelWidth;
  // Slides down from the top, and fades out over its last half second.
  const float in = static_cast<float>(std::min(age / 0.25, 1.0));
  // Stays at 1 until half a second is left, then falls evenly: with 0.2 seconds left it is 0.4,
  // and the panel's alpha of 245 becomes 98.
  const float out =
      static_cast<float>(std::clamp((EffectTracker::kToastSeconds - age) / 0.5, 0.0, 1.0));
  const auto alpha = [&](int a) { return static_cast<uint8_t>(a * out); };
  const float tw = std::min(560 * s, w - 32 * s), th = 96 * s;
  // At the start the toast lies just above the screen, at -96 units, and it comes to rest 84 units
  // below the top edge.
  const float x = (w - tw) / 2, y = -th + (th + 84 * s) * in;
  painter_.Sprite(*panel_, x, y, x + tw, y + th, {28, 36, 54, alpha(245)});
  painter_.Sprite(*round_, x + 18 * s, y + 24 * s, x + 66 * s, y + 72 * s,
                  {244, 162, 97, alpha(255)});
  painter_.Text("!", {34 * s, 1, false}, {x + 18 * s, y + 24 * s, 48 * s, 48 * s},
                {255, 255, 255, alpha(255)});
  const float tx = x + 82 * s, twid = tw - 100 * s;
  painter_.Text(toast.title, {26 * s, 0, false}, {tx, y + 12 * s, twid, 36 * s},
                {255, 255, 255, alpha(255)});
  painter_.Text(toast.text, {20 * s, 0, false}, {tx, y + 48 * s, twid, 36 * s},
                {214, 219, 226, alpha(255)});
}

void OverlayPainter::ConsoleLine(std::string_view line, const engine::ScreenRect& console,
                                 bool caret, const UiView& view) {
  const float s = view.scale;
  const float y = console.y + console.h + 6 * s, h = 34 * s;
  painter_.Sprite(*panel_, console.x, y, console.x + console.w, y + h, {11, 19, 32, 235});
  // The typing line is short; a fixed buffer keeps the frame free of allocations.
  char text[256];
  // The precision bounds the read, because a string_view need not end in a zero byte.
  const int n = std::snprintf(text, sizeof text, "> %.*s%s", static_cast<int>(line.size()),
                              line.data(), caret ? "_" : "");
  // snprintf returns the length it wanted, not what it wrote. A line of 300 characters with the
  // caret gives 303, of which 255 are in the buffer; a negative result, an error, becomes an empty
  // text.
  painter_.Text({text, static_cast<size_t>(std::clamp(n, 0, int(sizeof text) - 1))},
                {20 * s, 0, false}, {console.x + 12 * s, y, console.w - 24 * s, h},
                {230, 232, 235, 255});
}

void OverlayPainter::Debug(std::string_view text, const UiView& view) {
  const float s = view.scale;
  // One more than the line breaks, so empty text still gets a box of one line. Three lines make it
  // 3 * 22 + 16 = 82 units high.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const float x = 16 * s, y = 140 * s, w = 520 * s, h = (lines * 22 + 16) * s;
  painter_.Sprite(*white_, x, y, x + w, y + h, {0, 0, 0, 150});
  painter_.Text(text, {17 * s, 0, false}, {x + 10 * s, y + 8 * s, w - 20 * s, h - 16 * s},
                {230, 232, 235, 255});
}

}  // namespace desktop

namespace desktop {

void OverlayPainter::Touch(const TouchControls& touch, const UiView& view, bool flying) {
  const TouchControls::Layout l = TouchControls::LayoutFor(view);
  auto disc = [&](engine::Vec2 c, float r, RGBA8 colour) {
    painter_.Sprite(*circle_, c.x - r, c.y - r, c.x + r, c.y + r, colour);
  };
  // The stick's centre comes from the controls, not from the layout alone, and the knob is drawn
  // relative to it so the two move together.
  const engine::Vec2 stick = touch.StickCentre(l), knob = stick + touch.KnobOffset();
  disc(stick, l.stickRadius, {255, 255, 255, 48});
  disc(knob, l.stickRadius * 0.45f, {255, 255, 255, 140});
  const float text = l.buttonRadius * 0.5f;
  // The label's box is as wide as the disc and centred on it: a radius of 40 gives text of 20 in a
  // box 80 wide and 24 high.
  auto button = [&](engine::Vec2 c, bool held, const char* label) {
    disc(c, l.buttonRadius, held ? RGBA8{255, 255, 255, 170} : RGBA8{255, 255, 255, 90});
    painter_.Text(label, {text, 1, false},
                  {c.x - l.buttonRadius, c.y - text * 0.6f, 2 * l.buttonRadius, text * 1.2f}, kInk);
  };
  button(l.jump, touch.JumpHeld(), "Jump");
  button(l.use, touch.UseHeld(), "Use");
  if (flying) button(l.sink, touch.SinkHeld(), "Down");
}

}  // namespace desktop
