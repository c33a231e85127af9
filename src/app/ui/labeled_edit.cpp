#include "app/ui/labeled_edit.h"

namespace tallix::ui {

void LabeledEdit::Create(const Args& args) {
  label.Create({args.parent, args.id + kLabelIdOffset, args.label, args.font});
  edit.Create({args.parent, args.id, std::string(), args.font, args.password});
}

void LabeledEdit::AddTo(AnchorLayout& layout, DesignRect r, unsigned anchors) {
  layout.Add(edit.Handle(), r, anchors);
  layout.Add(label.Handle(), {r.x, r.y - 16, r.w, 13}, anchors & ~kBottom);
}

}  // namespace tallix::ui
