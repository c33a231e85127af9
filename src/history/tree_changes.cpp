#include "history/tree_changes.h"

#include <string_view>
#include <unordered_map>

#include "text/csv_text.h"

namespace tallix {

namespace {

// The children of `parent` of kind T, each with its key: its Name and how many children of
// that name came before it.
template <class T>
struct Keyed {
  std::vector<T*> nodes;
  std::unordered_map<std::string, std::vector<T*>> byName;
};

template <class T>
Keyed<T> KeyChildren(const TContainer* parent) {
  Keyed<T> out;
  if (!parent) return out;
  for (TContainer* c : parent->Children()) {
    T* node = As<T>(c);
    if (!node) continue;
    out.nodes.push_back(node);
    out.byName[node->Name].push_back(node);
  }
  return out;
}

// Walks the children of both parents: `both`(before or nullptr, after or nullptr) for each
// pair of the same key, the after side's order first, then what only the before side has.
template <class T, class F>
void Pair(const TContainer* before, const TContainer* after, F&& both) {
  // Mostly both trees have the same children in the same order: paired as they stand.
  if (before && after && before->ChildCount() == after->ChildCount()) {
    bool same = true;
    for (int i = 0; same && i < before->ChildCount(); ++i) {
      const TContainer* a = before->Child(i);
      const TContainer* b = after->Child(i);
      same = a->Kind() == b->Kind() && a->Name == b->Name;
    }
    if (same) {
      for (int i = 0; i < before->ChildCount(); ++i) {
        T* a = As<T>(before->Child(i));
        if (a) both(a, As<T>(after->Child(i)));
      }
      return;
    }
  }
  Keyed<T> old = KeyChildren<T>(before);
  Keyed<T> now = KeyChildren<T>(after);
  std::unordered_map<std::string, size_t> seen;
  std::unordered_map<const T*, bool> matched;
  for (T* node : now.nodes) {
    const size_t n = seen[node->Name]++;
    T* partner = nullptr;
    const auto found = old.byName.find(node->Name);
    if (found != old.byName.end() && n < found->second.size()) partner = found->second[n];
    if (partner) matched[partner] = true;
    both(partner, node);
  }
  for (T* node : old.nodes)
    if (!matched.count(node)) both(node, nullptr);
}

void CompareLines(const TStrings* before, const TStrings* after, PropertyChanges& out) {
  const int oldCount = before ? before->Count() : 0;
  const int newCount = after ? after->Count() : 0;
  if (oldCount == newCount) {
    bool same = true;
    for (int i = 0; same && i < oldCount; ++i) same = (*before)[i] == (*after)[i];
    if (same) return;
  }
  std::unordered_map<std::string_view, int> pending;  // old lines not yet met in the new
  for (int i = 0; i < oldCount; ++i) ++pending[(*before)[i]];
  struct Line {
    int index;
    std::string_view text;
  };
  std::vector<Line> added, removed;
  for (int i = 0; i < newCount; ++i) {
    auto found = pending.find((*after)[i]);
    if (found != pending.end() && found->second > 0)
      --found->second;
    else
      added.push_back({i, (*after)[i]});
  }
  for (int i = 0; i < oldCount; ++i) {
    auto found = pending.find((*before)[i]);
    if (found->second > 0) {
      --found->second;
      removed.push_back({i, (*before)[i]});
    }
  }
  size_t i = 0;
  for (; i < added.size() && i < removed.size(); ++i)
    out.lines.push_back({LineChange::Changed, std::string(removed[i].text),
                         std::string(added[i].text), added[i].index});
  for (size_t j = i; j < added.size(); ++j)
    out.lines.push_back({LineChange::Added, {}, std::string(added[j].text), added[j].index});
  for (size_t j = i; j < removed.size(); ++j)
    out.lines.push_back({LineChange::Removed, std::string(removed[j].text), {}, removed[j].index});
}

const std::string& NameOf(const TContainer* a, const TContainer* b) { return (b ? b : a)->Name; }

// A value line between quotes, with quotes, backslashes and control characters escaped.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + '"';
}

}  // namespace

TreeComparison::TreeComparison(const TContainer& before) {
  for (TContainer* c : before.Children()) {
    const THost* host = As<THost>(c);
    if (!host) continue;
    oldHosts_.push_back({host, false});
    byName_[host->Name].push_back(oldHosts_.size() - 1);
  }
}

void TreeComparison::Add(const TContainer& part) {
  // The n-th host of a name in the new tree meets the n-th of that name in the old one.
  for (TContainer* c : part.Children()) {
    const THost* newHost = As<THost>(c);
    if (!newHost) continue;
    const size_t n = seen_[newHost->Name]++;
    const auto found = byName_.find(newHost->Name);
    if (found == byName_.end() || n >= found->second.size()) {
      out_.hostsAdded.push_back(newHost->Name);
      continue;
    }
    OldHost& partner = oldHosts_[found->second[n]];
    partner.matched = true;
    CompareHosts(*partner.host, *newHost);
  }
}

TreeChanges TreeComparison::Finish() {
  for (const OldHost& h : oldHosts_)
    if (!h.matched) out_.hostsRemoved.push_back(h.host->Name);
  return std::move(out_);
}

void TreeComparison::CompareHosts(const THost& oldHost, const THost& newHost) {
  Pair<TItem>(&oldHost, &newHost, [&](const TItem* oldItem, const TItem* newItem) {
    Pair<TValue>(oldItem, newItem, [&](const TValue* oldValue, const TValue* newValue) {
      PropertyChanges changes;
      CompareLines(oldValue ? &oldValue->Values : nullptr, newValue ? &newValue->Values : nullptr,
                   changes);
      if (changes.lines.empty()) return;
      changes.host = newHost.Name;
      changes.item = NameOf(oldItem, newItem);
      changes.property = NameOf(oldValue, newValue);
      for (const LineChange& line : changes.lines) {
        if (line.kind == LineChange::Added) ++out_.linesAdded;
        if (line.kind == LineChange::Removed) ++out_.linesRemoved;
        if (line.kind == LineChange::Changed) ++out_.linesChanged;
      }
      out_.properties.push_back(std::move(changes));
    });
  });
}

TreeChanges CompareTrees(const TContainer& before, const TContainer& after) {
  TreeComparison comparison(before);
  comparison.Add(after);
  return comparison.Finish();
}

void WriteChangesText(const TreeChanges& changes, ByteSink& sink) {
  std::string& out = sink.Buffer();
  for (const auto& h : changes.hostsAdded) out += "добавлен компьютер: " + h + "\n";
  for (const auto& h : changes.hostsRemoved) out += "удален компьютер: " + h + "\n";
  for (const PropertyChanges& p : changes.properties) {
    out += p.host + " -> " + p.item + " -> " + p.property + "\n";
    for (const LineChange& line : p.lines) {
      if (line.kind == LineChange::Changed)
        out += "  изменена: " + Quoted(line.before) + " -> " + Quoted(line.after) + "\n";
      else if (line.kind == LineChange::Added)
        out += "  добавлена: " + Quoted(line.after) + "\n";
      else
        out += "  удалена: " + Quoted(line.before) + "\n";
    }
    sink.Written();
  }
  out += "компьютеров добавлено: " + std::to_string(changes.hostsAdded.size()) +
         ", удалено: " + std::to_string(changes.hostsRemoved.size()) +
         "; строк добавлено: " + std::to_string(changes.linesAdded) +
         ", удалено: " + std::to_string(changes.linesRemoved) +
         ", изменено: " + std::to_string(changes.linesChanged) + "\n";
  sink.Finish();
}

std::string ChangesText(const TreeChanges& changes) {
  return WrittenToString([&](ByteSink& sink) { WriteChangesText(changes, sink); });
}

void WriteChangesCsv(const TreeChanges& changes, ByteSink& sink) {
  std::string& out = sink.Buffer();
  out += kCsvBom;
  AppendCsvRecord(out,
                  {"Изменение", "Сетевое имя", "Класс", "Свойство", "Было", "Стало", "Экземпляр"});
  for (const auto& h : changes.hostsAdded)
    AppendCsvRecord(out, {"компьютер добавлен", h, "", "", "", "", ""});
  for (const auto& h : changes.hostsRemoved)
    AppendCsvRecord(out, {"компьютер удален", h, "", "", "", "", ""});
  // The words of the report's "Состояние", so that the two files read alike.
  static const std::string_view kKinds[] = {"добавлено", "удалено", "изменено"};
  for (const PropertyChanges& p : changes.properties) {
    for (const LineChange& line : p.lines)
      AppendCsvRecord(out, {kKinds[line.kind], p.host, p.item, p.property, line.before, line.after,
                            std::to_string(line.line + 1)});
    sink.Written();
  }
  sink.Finish();
}

std::string ChangesCsv(const TreeChanges& changes) {
  return WrittenToString([&](ByteSink& sink) { WriteChangesCsv(changes, sink); });
}

void MarkAgainst(TContainer& tree, const TContainer& before) {
  for (TContainer* host : tree.Children())
    for (TContainer* item : host->Children())
      for (TContainer* value : item->Children()) value->LastValues.Clear();
  Pair<THost>(&before, &tree, [](const THost* oldHost, const THost* newHost) {
    if (!oldHost || !newHost) return;
    Pair<TItem>(oldHost, newHost, [](const TItem* oldItem, const TItem* newItem) {
      if (!oldItem || !newItem) return;
      Pair<TValue>(oldItem, newItem, [](const TValue* oldValue, TValue* newValue) {
        if (oldValue && newValue) newValue->LastValues.Assign(oldValue->Values);
      });
    });
  });
}

}  // namespace tallix
