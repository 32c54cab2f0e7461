#include "app/script_runner.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/dumps.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_events.h"

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseDouble(std::string_view s, double& out) {
  s = Trim(s);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, long long& out) {
  s = Trim(s);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

namespace {

std::string Frames(std::string_view args, ScriptContext& ctx) {
  long long n = 0;
  if (!ParseInt(args, n) || n < 0) return "frames takes a whole number of frames";
  ctx.Frames(static_cast<int>(n));
  return {};
}

std::string Wait(std::string_view args, ScriptContext& ctx) {
  double s = 0;
  if (!ParseDouble(args, s) || s < 0) return "wait takes a number of seconds";
  ctx.Frames(static_cast<int>(std::llround(s / ctx.fixedStep)));
  return {};
}

// The one object a click path names among the active ones.
std::string FindOne(ScriptContext& ctx, std::string_view path, engine::Object*& out) {
  if (path.empty()) return "click takes a path of names, e.g. DailyRewardPopup/BtnClose";
  auto found = ctx.runtime.FindByPath(path, true);
  if (found.empty()) return "no active object matches '" + std::string(path) + "'";
  if (found.size() > 1) {
    return std::to_string(found.size()) + " active objects match '" + std::string(path) + "'";
  }
  out = found.front();
  return {};
}

std::string Click(std::string_view args, ScriptContext& ctx) {
  engine::Object* target = nullptr;
  std::string err = FindOne(ctx, Trim(args), target);
  if (!err.empty()) return err;
  bool taken = false;
  ctx.runtime.Input([&] { taken = ctx.runtime.Ui().Click(*target); });
  if (!taken) return "'" + std::string(Trim(args)) + "' does not take clicks";
  return {};
}

std::string Focus(std::string_view args, ScriptContext& ctx) {
  args = Trim(args);
  if (args != "lost" && args != "gained") return "focus takes 'lost' or 'gained'";
  ctx.runtime.Input([&] { ctx.runtime.SetFocus(args == "gained"); });
  return {};
}

std::string Pause(std::string_view args, ScriptContext& ctx) {
  args = Trim(args);
  if (args != "on" && args != "off") return "pause takes 'on' or 'off'";
  ctx.runtime.Input([&] { ctx.runtime.SetPaused(args == "on"); });
  return {};
}

std::string Dump(std::string_view args, ScriptContext& ctx) {
  args = Trim(args);
  std::string_view what = args.substr(0, args.find(' '));
  std::string_view rest = what.size() < args.size() ? Trim(args.substr(what.size())) : "";
  if (what == "prefs") {
    if (!ctx.runtime.Prefs()) return "there is no preference store";
    ctx.out << DumpPrefs(*ctx.runtime.Prefs()).dump() << "\n";
  } else if (what == "scene") {
    ctx.out << DumpScene(ctx.runtime).dump() << "\n";
  } else if (what == "log") {
    ctx.out << DumpLog().dump() << "\n";
  } else if (what == "ui") {
    if (rest.empty()) return "dump ui takes a path of names";
    auto found = ctx.runtime.FindByPath(rest, false);
    if (found.empty()) return "no object matches '" + std::string(rest) + "'";
    ctx.out << DumpUi(*found.front()).dump() << "\n";
  } else {
    return "dump takes prefs, scene, log or ui PATH";
  }
  ctx.out.flush();
  return {};
}

// `say` text with {scene}, {text:PATH}, {visible:PATH}, {percent:PATH} (horizontal scale in
// percent) and {pref:KEY} filled in.
std::string Say(std::string_view args, ScriptContext& ctx) {
  std::string text(Trim(args)), out;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i];
      continue;
    }
    std::string key = text.substr(i + 1, close - i - 1);
    std::string arg;
    if (size_t colon = key.find(':'); colon != std::string::npos) {
      arg = key.substr(colon + 1);
      key = key.substr(0, colon);
    }
    engine::Object* o = nullptr;
    if (!arg.empty() && key != "pref") {
      auto found = ctx.runtime.FindByPath(arg, false);
      if (found.empty()) return "say: no object matches '" + arg + "'";
      o = found.front();
    }
    if (key == "scene") {
      out += ctx.runtime.ActiveScene().name;
    } else if (key == "text" && o) {
      auto* label = o->Get<engine::TextLabel>();
      out += label ? label->text : "";
    } else if (key == "visible" && o) {
      out += o->ActiveInHierarchy() ? "shown" : "hidden";
    } else if (key == "percent" && o) {
      out += std::to_string(std::lround(o->transform.localScale.x * 100));
    } else if (key == "pref" && ctx.runtime.Prefs()) {
      auto* p = ctx.runtime.Prefs();
      out += p->HasKey(arg) ? (p->GetString(arg, "").empty() ? std::to_string(p->GetInt64(arg, 0))
                                                             : p->GetString(arg, ""))
                            : "(none)";
    } else {
      return "say: unknown placeholder {" + key + "}";
    }
    i = close;
  }
  ctx.out << out << "\n";
  ctx.out.flush();
  return {};
}

}  // namespace

ScriptRunner::ScriptRunner() {
  Add("frames", Frames);
  Add("wait", Wait);
  Add("click", Click);
  Add("focus", Focus);
  Add("pause", Pause);
  Add("dump", Dump);
  Add("say", Say);
  Add("quit", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!Trim(args).empty()) return "quit takes no arguments";
    ctx.quit = true;
    return {};
  });
}

void ScriptRunner::Add(const std::string& name, ScriptCommand command) {
  commands_[name] = std::move(command);
}

std::string ScriptRunner::RunLine(std::string_view line, ScriptContext& ctx) {
  line = Trim(line);
  std::string_view name = line.substr(0, line.find_first_of(" \t"));
  std::string_view args = Trim(line.substr(name.size()));
  auto it = commands_.find(name);
  if (it == commands_.end()) return "unknown command '" + std::string(name) + "'";
  return it->second(args, ctx);
}

void ScriptContext::WaitUntil(std::function<bool()> done, int limit,
                              std::function<std::string()> timedOut) {
  until = std::move(done);
  untilLeft = limit;
  untilTimedOut = std::move(timedOut);
}

Script::Script(ScriptRunner& runner, std::istream& in, std::string source, ScriptContext& ctx,
               std::ostream& err)
    : runner_(runner), in_(in), source_(std::move(source)), ctx_(ctx), err_(err) {}

bool Script::Fail(const std::string& error) {
  err_ << source_ << ":" << number_ << ": " << error << "\n";
  failed_ = true;
  return false;
}

bool Script::BeforeFrame() {
  while (!failed_ && !ctx_.quit) {
    if (ctx_.until) {
      if (ctx_.until()) {
        ctx_.until = nullptr;
        continue;
      }
      if (ctx_.untilLeft-- > 0) return true;
      std::string error = ctx_.untilTimedOut ? ctx_.untilTimedOut() : std::string();
      ctx_.until = nullptr;
      if (!error.empty()) return Fail(error);
      continue;
    }
    if (ctx_.framesWanted > 0) {
      --ctx_.framesWanted;
      return true;
    }
    if (!std::getline(in_, line_)) return false;
    ++number_;
    std::string_view view = line_;
    if (size_t hash = view.find('#'); hash != std::string_view::npos) view = view.substr(0, hash);
    if (Trim(view).empty()) continue;
    if (std::string error = runner_.RunLine(view, ctx_); !error.empty()) return Fail(error);
  }
  return false;
}
