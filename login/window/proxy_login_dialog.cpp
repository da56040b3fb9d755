/*
 * Builds the proxy login question, runs it as a modal dialog and turns the input into an optional
 * answer. Nothing is stored or checked against the proxy here; the caller gets the typed values.
 */
#include "proxy_login_dialog.h"

#include "messages.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace login {

namespace {

// The dialog's texts; %1 is the proxy's host:port.
constexpr MessagePair kTitle{"代理服务器登录", "Proxy Login"};
constexpr MessagePair kQuestion{"代理服务器 %1 要求登录。", "The proxy server %1 asks for a login."};
constexpr MessagePair kRefusedQuestion{
    "代理服务器 %1 拒绝了用户名或密码，请重新输入。",
    "The proxy server %1 refused the user name or password. Please enter them again."};
constexpr MessagePair kUser{"用户名", "User name"};
constexpr MessagePair kPassword{"密码", "Password"};
constexpr MessagePair kRemember{"记住代理密码", "Remember the proxy password"};
constexpr MessagePair kOk{"确定", "OK"};
constexpr MessagePair kCancel{"取消", "Cancel"};

} // namespace

std::optional<ProxyLoginAnswer> askProxyLoginInDialog(QWidget* parent, bool chinese, const ProxyServer& proxy,
                                                      bool refused) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("proxyLoginDialog"));
    dialog.setWindowTitle(pick(kTitle, chinese));
    // `refused` changes only this sentence: the user learns whether a login is wanted for the
    // first time or the last one was turned down.
    auto* question =
        new QLabel(pick(refused ? kRefusedQuestion : kQuestion, chinese).arg(proxy.hostAndPort()));
    question->setObjectName(QStringLiteral("proxyQuestionLabel"));
    // A QLabel guesses the format by default; plain text shows the proxy's name literally, even if
    // it contains markup.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    auto* user = new QLineEdit;
    user->setObjectName(QStringLiteral("proxyUserEdit"));
    auto* password = new QLineEdit;
    password->setObjectName(QStringLiteral("proxyPasswordEdit"));
    password->setEchoMode(QLineEdit::Password);
    auto* remember = new QCheckBox(pick(kRemember, chinese));
    remember->setObjectName(QStringLiteral("proxyRememberCheck"));
    auto* ok = new QPushButton(pick(kOk, chinese));
    ok->setObjectName(QStringLiteral("proxyOkButton"));
    // Enter in either edit field then presses OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(pick(kCancel, chinese));
    cancel->setObjectName(QStringLiteral("proxyCancelButton"));
    // accept and reject end the exec below and decide its result.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(pick(kUser, chinese), user);
    form->addRow(pick(kPassword, chinese), password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The widgets are created without a parent. Putting them in the dialog's layout makes the
    // dialog their owner, so they are deleted with it on return.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(question);
    layout->addLayout(form);
    layout->addWidget(remember);
    layout->addLayout(buttons);

    // OK with an empty user name counts as a cancel, whatever the password field holds. An empty
    // password is let through: "anna" with no password gives an answer. Nothing is trimmed, so a
    // single space passes as a name.
    if (dialog.exec() != QDialog::Accepted || user->text().isEmpty())
        return std::nullopt;
    return ProxyLoginAnswer{ProxyCredentials{user->text(), password->text()}, remember->isChecked()};
}

} // namespace login
