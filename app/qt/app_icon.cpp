#include "app_icon.h"

#include <QPixmap>

// The resource collection lives in the shell library; bring it in once.
static void InitShellResources() { Q_INIT_RESOURCE(quildor); }

namespace quildor::shell {

QIcon AppIcon() {
    static const bool loaded = (InitShellResources(), true);
    (void)loaded;
    return QIcon(QStringLiteral(":/quildor/quildor.ico"));
}

}  // namespace quildor::shell
