#include "app/net_sheet.h"

#include <commctrl.h>

#include <charconv>

#include "app/command_ids.h"
#include "app/directory_settings.h"
#include "app/equipment_view.h"
#include "app/main_window.h"
#include "app/survey_settings.h"
#include "backends/ldap/ldap_session.h"
#include "model/catalogue.h"
#include "net/address_range.h"

namespace tallix::app {

namespace {

// Leading and trailing blanks and control characters go; what is between stays.
std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// Ranges wider than this are swept with the most probes in flight.
constexpr size_t kWideRange = 4096;

}  // namespace

NetSheet::NetSheet(SheetHost& host)
    : TabSheet(host),
      errorBox_(host),
      net_(std::make_unique<net::TNet>()),
      layout_(kSheetDesignWidth, kSheetDesignHeight),
      directorySessions_(backends::MakeLdapSession) {
  net_->SetErrorBox(&errorBox_);
  net_->OnEnumStart = [this](THProcess*) { host_.RunHandler([&] { NetEnumStart(); }); };
  net_->OnResource = [this](const std::string& name, const std::string& comment,
                            const std::string& provider, bool) {
    host_.RunHandler([&] { NetEnumResource(name, comment, provider); });
  };
  net_->OnBatchEnd = [this] { host_.RunHandler([&] { NetBatchEnd(); }); };
  net_->OnProgress = [this](size_t done, size_t total) {
    host_.RunHandler([&] { NetProgress(done, total); });
  };
  net_->OnEnumTerminate = [this](THProcess*) { host_.RunHandler([&] { NetEnumTerminate(); }); };
}

NetSheet::~NetSheet() = default;

void NetSheet::Create(HWND page) {
  HFONT font = host_.Font();
  tvResources_.Create({page, kNetResources, font, {"Наименование", "Комментарии", "Провайдер"}});
  sourceCaption_.Create({page, kNetSourceCaption, "Источник:", font});
  cbSource_.Create(page, kNetSource, font);
  cbSource_.Add("Сетевое окружение", static_cast<intptr_t>(HostSource::Neighbourhood));
  cbSource_.Add("Диапазон адресов (TCP 135)", static_cast<intptr_t>(HostSource::AddressRange));
  cbSource_.Add("Active Directory", static_cast<intptr_t>(HostSource::Directory));
  cbSource_.Select(0);
  rangeCaption_.Create({page, kNetRangeCaption, "Адреса:", font});
  edRange_.Create({page, kNetRange, "", font});
  const DirectorySettings directory = DirectorySettings::Load(SettingsFile());
  serverCaption_.Create({page, kNetServerCaption, "Сервер:", font});
  edServer_.Create({page, kNetServer, directory.server, font});
  baseCaption_.Create({page, kNetBaseCaption, "База:", font});
  edBase_.Create({page, kNetBase, directory.base, font});
  ageCaption_.Create({page, kNetAgeCaption, "Дней:", font});
  edAge_.Create({page, kNetAge, directory.maxAge, font});
  SourceChanged();
  btNetEnum_.Create(page, kNetEnum, "Обновить", font);
  btNetNew_.Create(page, kNetNew, "Создать", font);
  btNetAdd_.Create(page, kNetAdd, "Добавить", font);
  progress_.Create({page, kNetProgress, "", font});
  host_.Hints().Add(
      edRange_.Handle(),
      "Диапазон 192.168.1.1-192.168.1.254, блок 192.168.1.0/24 или имя: опрос TCP 135");
  host_.Hints().Add(edServer_.Handle(),
                    "Пусто: контроллер домена этого компьютера. Имя или адрес контроллера; "
                    "ldaps://имя - по TLS (порт 636). Учетная запись - с вкладки \"Опции\"");
  host_.Hints().Add(edBase_.Handle(),
                    "Пусто: весь домен. Иначе DN, например OU=Computers,DC=corp,DC=test");
  host_.Hints().Add(edAge_.Handle(),
                    "Только компьютеры, входившие в сеть за столько дней (отметка входа отстает "
                    "до 14 дней); пусто: все");
  host_.Hints().Add(btNetNew_.Handle(), "Очистить список оборудования и добавить новые");
  host_.Hints().Add(btNetAdd_.Handle(), "Добавить к оборудованию");

  layout_.Add(tvResources_.Handle(), {0, 8, 311, 171}, ui::kAllSides);
  layout_.Add(sourceCaption_.Handle(), {8, 188, 52, 13}, ui::kLeft | ui::kBottom);
  // A drop-down list's height is that of its open list.
  layout_.Add(cbSource_.Handle(), {62, 185, 241, 80}, ui::kLeft | ui::kRight | ui::kBottom);
  layout_.Add(rangeCaption_.Handle(), {8, 215, 52, 13}, ui::kLeft | ui::kBottom);
  layout_.Add(edRange_.Handle(), {62, 212, 241, 21}, ui::kLeft | ui::kRight | ui::kBottom);
  // The directory's fields take the range's row when theirs is the source.
  layout_.Add(serverCaption_.Handle(), {8, 215, 36, 13}, ui::kLeft | ui::kBottom);
  layout_.Add(edServer_.Handle(), {46, 212, 92, 21}, ui::kLeft | ui::kBottom);
  layout_.Add(baseCaption_.Handle(), {142, 215, 28, 13}, ui::kLeft | ui::kBottom);
  layout_.Add(edBase_.Handle(), {172, 212, 80, 21}, ui::kLeft | ui::kRight | ui::kBottom);
  layout_.Add(ageCaption_.Handle(), {256, 215, 26, 13}, ui::kRight | ui::kBottom);
  layout_.Add(edAge_.Handle(), {283, 212, 20, 21}, ui::kRight | ui::kBottom);
  layout_.Add(btNetEnum_.Handle(), {8, 240, 64, 25}, ui::kLeft | ui::kBottom);
  layout_.Add(btNetNew_.Handle(), {76, 240, 64, 25}, ui::kLeft | ui::kBottom);
  layout_.Add(btNetAdd_.Handle(), {144, 240, 64, 25}, ui::kLeft | ui::kBottom);
  // Two lines beside the buttons: "Проверено 65536 из 65536" is wider than the room left.
  layout_.Add(progress_.Handle(), {214, 240, 95, 26}, ui::kLeft | ui::kRight | ui::kBottom);
}

HWND NetSheet::Control(int id) const {
  switch (id) {
    case kNetResources:
      return tvResources_.Handle();
    case kNetEnum:
      return btNetEnum_.Handle();
    case kNetNew:
      return btNetNew_.Handle();
    case kNetAdd:
      return btNetAdd_.Handle();
    case kNetRange:
      return edRange_.Handle();
    case kNetProgress:
      return progress_.Handle();
    case kNetSource:
      return cbSource_.Handle();
    case kNetServer:
      return edServer_.Handle();
    case kNetBase:
      return edBase_.Handle();
    case kNetAge:
      return edAge_.Handle();
    default:
      return nullptr;
  }
}

bool NetSheet::OnCommand(int id, int code, HWND) {
  if (id == kNetSource && code == CBN_SELCHANGE) {
    SourceChanged();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kNetEnum:
      btNetEnumClick();
      return true;
    case kNetNew:
      btNetNewClick();
      return true;
    case kNetAdd:
      btNetAddClick();
      return true;
    default:
      return false;
  }
}

bool NetSheet::OnNotify(NMHDR* header, LRESULT& result) {
  if (header->hwndFrom != tvResources_.Handle()) return false;
  if (header->code == LVN_ENDLABELEDITW) {
    // The edited caption is kept (it is the name a host is made with); Esc gives no text.
    result = reinterpret_cast<NMLVDISPINFOW*>(header)->item.pszText != nullptr;
    return true;
  }
  if (header->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_F2) {
    // F2 renames, as in the other lists of the system.
    const int row = static_cast<int>(SendMessageW(tvResources_.Handle(), LVM_GETNEXTITEM,
                                                  static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row >= 0) tvResources_.EditLabel(row);
    return true;
  }
  return false;
}

// --- the walk ---

void NetSheet::NetEnumStart() {
  if (tvResources_.Updating()) tvResources_.EndUpdate();
  tvResources_.Clear();
}

void NetSheet::NetEnumResource(const std::string& name, const std::string& comment,
                               const std::string& provider) {
  // Rows come in batches; the list is drawn once a batch.
  if (!tvResources_.Updating()) tvResources_.BeginUpdate();
  tvResources_.Append({net::RowCaption(name), comment, provider});
}

void NetSheet::NetBatchEnd() {
  if (!tvResources_.Updating()) return;
  tvResources_.SizeColumnsToContent();
  tvResources_.EndUpdate();
  if (const int n = tvResources_.Count(); n > 0) tvResources_.EnsureVisible(n - 1);
}

void NetSheet::NetProgress(size_t done, size_t total) {
  // A source that cannot know its total (the directory) counts what it found.
  progress_.SetCaption(total == 0
                           ? "Найдено " + std::to_string(done)
                           : "Проверено " + std::to_string(done) + " из " + std::to_string(total));
}

void NetSheet::NetEnumTerminate() {
  NetBatchEnd();  // a walk stopped in the middle of a batch
  // A sweep that found nothing says so, not only how far it got.
  if (sweeping_ && tvResources_.Count() == 0)
    progress_.SetCaption(progress_.Caption() + ", ответивших нет");
  sweeping_ = false;
  btNetEnum_.SetEnabled(true);
  btNetEnum_.SetCaption("Обновить");
  tvResources_.SelectAll();
  // The list takes the focus only while its tab is shown.
  if (IsWindowVisible(tvResources_.Handle())) SetFocus(tvResources_.Handle());
}

HostSource NetSheet::Source() const {
  const int i = cbSource_.Selected();
  return i < 0 ? HostSource::Neighbourhood : static_cast<HostSource>(cbSource_.Data(i));
}

void NetSheet::SelectSource(HostSource source) {
  for (int i = 0; i < cbSource_.Count(); ++i)
    if (cbSource_.Data(i) == static_cast<intptr_t>(source)) cbSource_.Select(i);
  SourceChanged();
}

void NetSheet::SourceChanged() {
  // The range is asked only of its own source; what was typed stays for the next time.
  const BOOL range = Source() == HostSource::AddressRange;
  EnableWindow(edRange_.Handle(), range);
  EnableWindow(rangeCaption_.Handle(), range);
  // The directory's fields share the range's row: one of the two is shown.
  const bool directory = Source() == HostSource::Directory;
  for (HWND h : {rangeCaption_.Handle(), edRange_.Handle()})
    ShowWindow(h, directory ? SW_HIDE : SW_SHOW);
  for (HWND h : {serverCaption_.Handle(), edServer_.Handle(), baseCaption_.Handle(),
                 edBase_.Handle(), ageCaption_.Handle(), edAge_.Handle()})
    ShowWindow(h, directory ? SW_SHOW : SW_HIDE);
}

std::string NetSheet::SettingsFile() const { return host_.DataFolder() + kSettingsFileName; }

void NetSheet::StartDirectory() {
  // The fields are checked before anything changes, and kept for the next start.
  DirectorySettings fields{Trimmed(edServer_.Text()), Trimmed(edBase_.Text()),
                           Trimmed(edAge_.Text())};
  net::DirectoryQuery query;
  if (!net::ParseServerText(fields.server, query))
    throw Exception(
        "Сервер: введите имя или адрес контроллера домена (ldaps://имя - по TLS), "
        "либо оставьте поле пустым, а не \"" +
        fields.server + "\".");
  query.base = fields.base;
  if (!fields.maxAge.empty()) {
    int days = 0;
    const auto [end, error] =
        std::from_chars(fields.maxAge.data(), fields.maxAge.data() + fields.maxAge.size(), days);
    if (error != std::errc() || end != fields.maxAge.data() + fields.maxAge.size() || days < 1 ||
        days > 36500)
      throw Exception("Дней: введите число от 1 до 36500 или оставьте поле пустым, а не \"" +
                      fields.maxAge + "\".");
    query.maxAgeDays = days;
  }
  // The account of the Options tab, as the survey uses it; without one the user's own.
  const TTallix& root = host_.Root();
  if (!root.User.empty()) {
    query.accountText = root.User;
    query.account = net::ParseAccount(root.User, root.Password);
  }
  query.serverSetting = "поле \"Сервер\"";
  query.baseSetting = "поле \"База\"";
  query.ldapsSetting = "ldaps:// в поле \"Сервер\"";
  fields.Save(SettingsFile());
  NetProgress(0, 0);
  btNetEnum_.SetCaption("Прервать");
  net_->StartSource(std::make_shared<net::DirectorySource>(std::move(query), directorySessions_));
}

void NetSheet::btNetEnumClick() {
  if (!net_) return;
  if (net_->Running()) {
    btNetEnum_.SetCaption("Обновить");
    net_->StopEnum();
    return;
  }
  sweeping_ = false;
  if (Source() == HostSource::Directory) {
    StartDirectory();
    return;
  }
  if (Source() == HostSource::Neighbourhood) {
    progress_.SetCaption("");
    btNetEnum_.SetCaption("Прервать");
    net_->StartEnum();
    return;
  }
  const std::string range = Trimmed(edRange_.Text());
  if (range.empty())
    throw Exception(
        "Введите диапазон адресов: 192.168.1.1-192.168.1.254, блок 192.168.1.0/24 или имя.");
  // Bad text is refused here, with the reason, before anything changes.
  std::vector<std::string> targets = net::ParseAddressRange(range);
  net::SweepOptions options = sweep_;
  // Past a few thousand addresses the silent ones set the pace: more probes in flight let a
  // /16 end in about half a minute instead of two.
  if (targets.size() > kWideRange) options.parallel = net::kMaxSweepParallel;
  NetProgress(0, targets.size());
  btNetEnum_.SetCaption("Прервать");
  net_->StartSweep(std::move(targets), options);
  sweeping_ = true;
}

// --- rows to hosts ---

void NetSheet::AddSelectedRows() {
  EquipmentView& view = host_.Equipment();
  TTreeCheckListView& tree = view.Tree();
  HTREEITEM last = nullptr;
  tree.BeginUpdate();
  try {
    for (int row : tvResources_.SelectedRows()) {
      const std::string name = tvResources_.Text(row, 0);
      std::exception_ptr failure;
      THost& host = AddCatalogueHostFromFile(
          host_.Root(), {name, name, Trimmed(tvResources_.Text(row, 1)), false},
          host_.DataFolder() + kCatalogueFileName, failure);
      // A host whose catalogue could not be read is shown all the same, and is the last one.
      last = tree.AddChild(nullptr, host.Caption, &host);
      view.AddHostNodes(host, last);
      if (failure) std::rethrow_exception(failure);
    }
  } catch (...) {
    tree.EndUpdate();
    if (last) tree.Select(last);
    throw;
  }
  tree.EndUpdate();
  if (last) tree.Select(last);
}

void NetSheet::ShowEquipment() {
  host_.SelectSheet(tsTree);
  SetFocus(host_.Equipment().Handle());
}

void NetSheet::btNetAddClick() {
  if (host_.RefusedWhileSurveying()) return;
  try {
    AddSelectedRows();
  } catch (...) {
    ShowEquipment();
    throw;
  }
  ShowEquipment();
}

void NetSheet::btNetNewClick() {
  if (host_.RefusedWhileSurveying()) return;
  TTallix& root = host_.Root();
  if (!root.Children().empty()) {
    const std::string text =
        "Очистить список оборудования (хостов: " + std::to_string(root.Children().size()) +
        ") и добавить выбранные?";
    if (host_.Boxes().Message(host_.Window(), text, kQuestionCaption,
                              MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
      return;
  }
  host_.ForgetContainers();
  host_.Equipment().Tree().Clear();  // the nodes show the hosts about to go
  root.Clear();
  try {
    AddSelectedRows();
  } catch (...) {
    ShowEquipment();
    throw;
  }
  host_.Equipment().Tree().CheckAll();
  ShowEquipment();
}

}  // namespace tallix::app
