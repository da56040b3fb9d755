/*
 * Switches the window between its Chinese and English texts. A click saves the choice, applies the
 * matching table and then has the tunnel state described again; start-up only makes the window
 * agree with the language already loaded. A standard exception while texts are applied is logged,
 * not passed on.
 */
#include "language.h"

#include "app_context.h"
#include "app_log_lines.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "path_choosers.h"
#include "path_settings.h"
#include "status_indicator.h"

#include <QRadioButton>
#include <exception>

namespace app {

namespace {
void switchLanguage(AppContext& ctx, bool chinese) {
    // Stands before the try, so the choice stays saved even when applying the texts fails.
    settings::saveLanguage(ctx.paths, ctx.log, chinese);
    try {
        if (chinese)
            ctx.window.ui->applyChineseTexts(ctx.window.main);
        else
            ctx.window.ui->applyEnglishTexts(ctx.window.main);
        tunnel::describeTunnelState(ctx);
    } catch (const std::exception&) {
        ctx.log.error(chinese ? QString::fromUtf8(app::log_lines::kRetranslateChineseFailed)
                              : QString::fromUtf8(app::log_lines::kRetranslateEnglishFailed));
    }
}
} // namespace

void chooseChinese(AppContext& ctx) {
    switchLanguage(ctx, true);
}

void chooseEnglish(AppContext& ctx) {
    switchLanguage(ctx, false);
}

void applyStartupLanguage(const WindowParts& window, bool chinese, AppLog& log) {
    try {
        if (chinese) {
            // setChecked emits no clicked signal, so the click handlers do not run.
            window.ui->chineseRadio->setChecked(true);
        } else {
            window.ui->englishRadio->setChecked(true);
            window.ui->applyEnglishTexts(window.main);
        }
    } catch (const std::exception& e) {
        log.error(QString::fromUtf8(app::log_lines::kStartupLanguageFailed).arg(QString::fromUtf8(e.what())));
    }
}

} // namespace app
