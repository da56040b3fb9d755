#include "app_wiring.h"

#include "app_context.h"
#include "devices_wiring.h"
#include "language.h"
#include "language_buttons_accessible.h"
#include "login_wiring.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "proxy_login_dialog.h"
#include "settings_wiring.h"
#include "tunnel_wiring.h"
#include "window_assembly.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace app {

void connectAllHandlers(AppContext& ctx, const settings::FolderDialog& dialog) {
    // The window's owner decides who answers the proxy's question: a dialog over the window.
    ctx.window.askProxyLogin = [&ctx](const ProxyServer& proxy, bool refused) {
        return login::askProxyLoginInDialog(ctx.window.main, ctx.paths.chinese, proxy, refused);
    };
    login::connectLoginHandlers(ctx);
    devices::connectDevicesHandlers(ctx);
    tunnel::connectTunnelHandlers(ctx);
    settings::connectSettingsHandlers(ctx, dialog);
    makeAccessibleToggleAClick(ctx.window.ui->chineseRadio);
    makeAccessibleToggleAClick(ctx.window.ui->englishRadio);
    QObject::connect(ctx.window.ui->chineseRadio, &QRadioButton::clicked, ctx.window.main,
                     [&ctx] { chooseChinese(ctx); });
    QObject::connect(ctx.window.ui->englishRadio, &QRadioButton::clicked, ctx.window.main,
                     [&ctx] { chooseEnglish(ctx); });

    // Escape closes the panel on top as the button that closes it does: the sign-out question is
    // answered with Cancel, the connection panel closed by the settings button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), ctx.window.main);
    QObject::connect(escape, &QShortcut::activated, ctx.window.main, [&ctx] {
        layout::MainWindowUi& ui = *ctx.window.ui;
        if (ui.signOutPanel->isVisible())
            ui.signOutCancelButton->click();
        else if (ui.connectionPanel->isVisible())
            ui.tunnelButton->click();
    });
}

void wireMainWindow(AppContext& ctx, layout::MainWindowUi& ui, layout::MainWindow& window,
                    const settings::FolderDialog& dialog) {
    assembleMainWindow(ctx, ui, window);
    connectAllHandlers(ctx, dialog);
}

} // namespace app
