/*
 * Parses automation lines and runs the commands they name, letting game frames pass in between.
 * The runner's constructor registers the built-in commands and `Add` takes further ones, keyed by
 * the one or two plain words that their usage starts with. A command reports failure by returning
 * a text; an empty one means success. `Script::BeforeFrame` drives a script: it runs lines until a
 * frame is wanted and answers true, or answers false once the script is over. `ScriptContext`
 * carries the requests for frames, waiting and quitting from the commands to it.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "app/dumps.h"
#include "app/script_args.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_events.h"

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // A text of nothing but blanks ends here; below, both positions are known to exist.
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseDouble(std::string_view s, double& out) {
  s = Trim(s);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The end check refuses words with something left over, such as "12abc". `from_chars` also
  // accepts "inf" and "nan", which `isfinite` turns away.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, long long& out) {
  s = Trim(s);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // "1.5" fails here, because parsing stops at the dot.
  return ec == std::errc() && p == s.data() + s.size();
}

namespace {

std::string Frames(std::string_view args, ScriptContext& ctx) {
  int n = 0;
  std::string error = ReadFrameCount(args, n);
  if (error.empty()) ctx.Frames(n);
  return error;
}

std::string Wait(std::string_view args, ScriptContext& ctx) {
  double s = 0;
  std::string error = ReadSeconds(args, s);
  // At most a day of fixed steps, which fits an int.
  if (error.empty()) ctx.Frames(static_cast<int>(std::llround(s / ctx.fixedStep)));
  return error;
}

// The one object a click path names among the active ones.
std::string FindOne(ScriptContext& ctx, std::string_view path, engine::Object*& out) {
  if (path.empty()) return "click takes a path of names, e.g. DailyRewardPopup/BtnClose";
  auto found = ctx.runtime.FindByPath(path, true);
  if (found.empty()) return "no active object matches '" + std::string(path) + "'";
  // Several matches are an error, so that a click does not land on whichever object happens to
  // come first.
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
  // The lambda sets `taken` by reference, so the test below relies on `Input` having run it before
  // returning.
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

std::string DumpPrefsCommand(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "dump prefs takes no arguments";
  if (!ctx.runtime.Prefs()) return "there is no preference store";
  ctx.out << DumpPrefs(*ctx.runtime.Prefs()).dump() << std::endl;
  return {};
}

std::string DumpSceneCommand(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "dump scene takes no arguments";
  ctx.out << DumpScene(ctx.runtime).dump() << std::endl;
  return {};
}

std::string DumpLogCommand(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "dump log takes no arguments";
  ctx.out << DumpLog().dump() << std::endl;
  return {};
}

std::string DumpSoundsCommand(std::string_view args, ScriptContext& ctx) {
  if (!args.empty()) return "dump sounds takes no arguments";
  // The cast gives null when the runtime has some other sound player, which keeps no record to
  // dump.
  auto* recorded = dynamic_cast<engine::RecordingSound*>(&ctx.runtime.Sound());
  if (!recorded) return "the sounds play aloud here and are not recorded";
  ctx.out << DumpSounds(*recorded).dump() << std::endl;
  // Emptied after printing, so the next dump holds just the sounds played since this one.
  recorded->Clear();
  return {};
}

std::string DumpUiCommand(std::string_view args, ScriptContext& ctx) {
  if (args.empty()) return "dump ui takes a path of names";
  // More lenient than `click`: inactive objects are searched too, and the first of several matches
  // is used.
  auto found = ctx.runtime.FindByPath(args, false);
  if (found.empty()) return "no object matches '" + std::string(args) + "'";
  ctx.out << DumpUi(*found.front()).dump() << std::endl;
  return {};
}

// `say` text with {scene}, {text:PATH}, {visible:PATH}, {percent:PATH} (horizontal scale in
// percent) and {pref:KEY} filled in.
std::string Say(std::string_view args, ScriptContext& ctx) {
  std::string text(Trim(args)), out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A brace that is not closed is no placeholder and is copied as it stands.
    size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i];
      continue;
    }
    std::string key = text.substr(i + 1, close - i - 1);
    std::string arg;
    // Splits at the first colon: "text:Hud/Coins" gives the key "text" and the argument
    // "Hud/Coins".
    if (size_t colon = key.find(':'); colon != std::string::npos) {
      arg = key.substr(colon + 1);
      key = key.substr(0, colon);
    }
    engine::Object* o = nullptr;
    // The argument of `pref` is a preference key, not a path, so no object is looked up for it.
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
      // A key whose string reads as empty is shown as its integer, so the string is tried first.
      out += p->HasKey(arg) ? (p->GetString(arg, "").empty() ? std::to_string(p->GetInt64(arg, 0))
                                                             : p->GetString(arg, ""))
                            : "(none)";
    } else {
      // Also reached by "{text}" without a path, since `o` is null then.
      return "say: unknown placeholder {" + key + "}";
    }
    // The loop's own increment then steps past the closing brace.
    i = close;
  }
  // Written once the whole text is filled in; a bad placeholder returns earlier and prints
  // nothing.
  ctx.out << out << "\n";
  ctx.out.flush();
  return {};
}

}  // namespace

ScriptRunner::ScriptRunner() {
  Add("frames N", Frames);
  Add("wait SECONDS", Wait);
  Add("click PATH", Click);
  Add("focus lost|gained", Focus);
  Add("pause on|off", Pause);
  Add("dump prefs", DumpPrefsCommand);
  Add("dump scene", DumpSceneCommand);
  Add("dump log", DumpLogCommand);
  Add("dump sounds", DumpSoundsCommand);
  Add("dump ui PATH", DumpUiCommand);
  Add("say TEXT", Say);
  // Captures the runner itself, which therefore has to stay at the same address while the command
  // can be run.
  Add("help", [this](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!args.empty()) return "help takes no arguments";
    for (const std::string& usage : Usages())
      ctx.out << usage << "\n";
    ctx.out.flush();
    return {};
  });
  Add("quit", [](std::string_view args, ScriptContext& ctx) -> std::string {
    if (!args.empty()) return "quit takes no arguments";
    // Just a flag: `BeforeFrame` sees it after this command returns and reads no further line.
    ctx.quit = true;
    return {};
  });
  // Whatever is added from here on counts as an addition, which `SubjectError` lists separately.
  addingBuiltIns_ = false;
}

std::string CommandName(std::string_view usage) {
  std::string name;
  usage = Trim(usage);
  // Takes up to two words of lower-case letters, digits and dashes that begin with a letter. "dump
  // ui PATH" gives "dump ui"; "focus lost|gained" gives "focus", because the bar ends the name.
  for (int words = 0; words < 2 && !usage.empty(); ++words) {
    const std::string_view word = usage.substr(0, usage.find_first_of(" \t"));
    bool plain = word[0] >= 'a' && word[0] <= 'z';
    for (char c : word)
      plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    if (!plain) break;
    if (!name.empty()) name += ' ';
    name += word;
    usage = Trim(usage.substr(word.size()));
  }
  return name;
}

void ScriptRunner::Add(std::string usage, ScriptCommand command) {
  std::string name = CommandName(usage);
  // Anything after the name means that the command takes arguments: "dump ui PATH" is longer than
  // "dump ui", while "quit" equals its name. This must be worked out before `usage` is moved away
  // below.
  const bool arguments = Trim(usage).size() > name.size();
  // Adding a name again replaces the earlier command and moves it to the end of the listing.
  commands_[std::move(name)] = {std::move(usage), std::move(command), added_++, arguments,
                                addingBuiltIns_};
}

std::vector<std::string> ScriptRunner::Usages() const {
  std::vector<const Entry*> entries;
  for (const auto& [name, entry] : commands_)
    entries.push_back(&entry);
  // The map is keyed by name; `order` brings back the sequence in which the commands were added.
  std::sort(entries.begin(), entries.end(),
            [](const Entry* a, const Entry* b) { return a->order < b->order; });
  std::vector<std::string> out;
  for (const Entry* e : entries)
    out.push_back(e->usage);
  return out;
}

// "dump takes prefs, scene, log or ui PATH; also voxel X Y Z, world": the runner's own
// subjects, then those the game's layers added.
std::string ScriptRunner::SubjectError(std::string_view name) const {
  std::vector<const Entry*> own, added;
  const std::string prefix = std::string(name) + " ";
  for (const auto& [key, entry] : commands_) {
    if (key.starts_with(prefix)) (entry.builtIn ? own : added).push_back(&entry);
  }
  auto byOrder = [](const Entry* a, const Entry* b) { return a->order < b->order; };
  std::sort(own.begin(), own.end(), byOrder);
  std::sort(added.begin(), added.end(), byOrder);
  auto list = [&](const std::vector<const Entry*>& entries, const char* last) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The separator before the last entry differs: with " or " three entries read "a, b or c".
      if (i > 0) text += i + 1 == entries.size() ? last : ", ";
      text += entries[i]->usage.substr(prefix.size());
    }
    return text;
  };
  // Without built-in subjects the added ones take the main place, and the "also" part is left out.
  std::string text = prefix + "takes " + list(own.empty() ? added : own, " or ");
  if (!own.empty() && !added.empty()) text += "; also " + list(added, ", ");
  return text;
}

std::string ScriptRunner::RunLine(std::string_view line, ScriptContext& ctx) {
  line = Trim(line);
  const std::string_view name = line.substr(0, line.find_first_of(" \t"));
  const std::string_view rest = Trim(line.substr(name.size()));
  // For "dump ui Hud/Coins" the name is "dump", the rest "ui Hud/Coins" and the subject "ui"; the
  // two-word command then gets "Hud/Coins".
  const std::string_view subject = rest.substr(0, rest.find_first_of(" \t"));
  const auto one = commands_.find(name);
  if (!subject.empty()) {
    const auto two = commands_.find(std::string(name) + " " + std::string(subject));
    const std::string_view args = Trim(rest.substr(subject.size()));
    // A subject without arguments gives way to the plain command when more follows it:
    // "wait ready soon" is a `wait` of bad seconds.
    if (two != commands_.end() && (two->second.arguments || args.empty() || one == commands_.end()))
      return two->second.command(args, ctx);
  }
  // The plain command gets the whole rest, including the word that was tried as a subject.
  if (one != commands_.end()) return one->second.command(rest, ctx);
  // The blank at the end makes the match cover a whole word, so "du" is unknown instead of being
  // taken for "dump".
  std::string family = std::string(name) + " ";
  for (const auto& [key, entry] : commands_) {
    if (key.starts_with(family)) return SubjectError(name);
  }
  return "unknown command '" + std::string(name) + "'";
}

// Stores the condition and returns at once; `BeforeFrame` does the checking. A new call replaces a
// condition still pending.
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
  // The message has the form "source:line: error". The result is false so that `BeforeFrame` can
  // return it directly, and `failed_` makes later calls return false as well.
  err_ << source_ << ":" << number_ << ": " << error << "\n";
  failed_ = true;
  return false;
}

bool Script::BeforeFrame() {
  while (!failed_ && !ctx_.quit) {
    // A pending condition comes before wanted frames, and both come before the next line, so a
    // command's waiting is over before its successor runs.
    if (ctx_.until) {
      if (ctx_.until()) {
        ctx_.until = nullptr;
        continue;
      }
      // Tested after the condition, so a limit of 2 allows two frames and three checks; the third
      // failed check is the timeout.
      if (ctx_.untilLeft-- > 0) return true;
      std::string error = ctx_.untilTimedOut ? ctx_.untilTimedOut() : std::string();
      ctx_.until = nullptr;
      // With no text from `untilTimedOut` the timeout is not an error, and the script goes on.
      if (!error.empty()) return Fail(error);
      continue;
    }
    if (ctx_.framesWanted > 0) {
      // One frame per call: a count of 3 answers true three times before another line is read.
      --ctx_.framesWanted;
      return true;
    }
    // The end of the input stops the script without marking it as failed.
    if (!std::getline(in_, line_)) return false;
    // Blank and comment lines count too, so the number in an error matches the line in the source.
    ++number_;
    std::string_view view = line_;
    // Cuts from the first '#' wherever it stands, so the text of a `say` cannot contain one.
    if (size_t hash = view.find('#'); hash != std::string_view::npos) view = view.substr(0, hash);
    if (Trim(view).empty()) continue;
    if (std::string error = runner_.RunLine(view, ctx_); !error.empty()) return Fail(error);
  }
  return false;
}
