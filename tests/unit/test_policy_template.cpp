// The administrative template that ships with the program (installer/policy): well-formed XML in
// each file, every value it writes one the program reads under the key the program reads, every
// value the program reads offered, the values within what the program accepts, and every text and
// presentation it refers to present in both languages.

#include "deployment.h"
#include "machine_policy.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString templateFolder() {
    return QDir(qEnvironmentVariable("PELLUCOR_SOURCE_DIR")).filePath(QStringLiteral("installer/policy"));
}

// What the template file says, element by element.
struct Template {
    QString error;
    QSet<QString> keys;                    // registry keys of the policies
    QSet<QString> valueNames;              // of the policies and of their elements
    QMap<QString, QStringList> enumValues; // enum valueName -> its item values
    QSet<QString> stringRefs;              // $(string.X)
    QSet<QString> presentationRefs;        // $(presentation.X)
    QMap<QString, QString> onOff;          // policy valueName -> "enabled/disabled" decimal values
};

void collectRefs(const QXmlStreamAttributes& attributes, Template& t) {
    static const QRegularExpression ref(QStringLiteral("^\\$\\((string|presentation)\\.([^)]+)\\)$"));
    for (const QXmlStreamAttribute& a : attributes) {
        const auto m = ref.match(a.value());
        if (!m.hasMatch())
            continue;
        (m.captured(1) == QLatin1String("string") ? t.stringRefs : t.presentationRefs).insert(m.captured(2));
    }
}

Template readTemplate(const QString& path) {
    Template t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        t.error = file.errorString();
        return t;
    }
    QXmlStreamReader xml(&file);
    QString policyValue, currentEnum, inValue;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        collectRefs(a, t);
        const QStringRef name = xml.name();
        if (name == QLatin1String("policy")) {
            t.keys.insert(a.value(QLatin1String("key")).toString());
            policyValue = a.value(QLatin1String("valueName")).toString();
            if (!policyValue.isEmpty())
                t.valueNames.insert(policyValue);
        } else if (a.hasAttribute(QLatin1String("valueName"))) {
            // An element of a policy (enum, text, decimal, boolean...): a value of its own.
            const QString valueName = a.value(QLatin1String("valueName")).toString();
            t.valueNames.insert(valueName);
            if (name == QLatin1String("enum"))
                currentEnum = valueName;
        } else if (name == QLatin1String("enabledValue") || name == QLatin1String("disabledValue")) {
            inValue = name.toString();
        } else if (name == QLatin1String("decimal") && !inValue.isEmpty()) {
            t.onOff[policyValue] +=
                inValue + QLatin1Char('=') + a.value(QLatin1String("value")) + QLatin1Char(' ');
            inValue.clear();
        } else if (name == QLatin1String("decimal") && !currentEnum.isEmpty()) {
            t.enumValues[currentEnum].append(a.value(QLatin1String("value")).toString());
        } else if (name == QLatin1String("string") && !currentEnum.isEmpty()) {
            t.enumValues[currentEnum].append(xml.readElementText());
        }
    }
    if (xml.hasError())
        t.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return t;
}

// The ids of one language file's texts and presentations.
struct Resources {
    QString error;
    QSet<QString> strings;
    QSet<QString> presentations;
};

Resources readResources(const QString& path) {
    Resources r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = file.errorString();
        return r;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        if (xml.name() == QLatin1String("string"))
            r.strings.insert(id);
        else if (xml.name() == QLatin1String("presentation"))
            r.presentations.insert(id);
    }
    if (xml.hasError())
        r.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return r;
}

QStringList sorted(const QSet<QString>& set) {
    QStringList list = set.values();
    list.sort();
    return list;
}

} // namespace

class TestPolicyTemplate : public QObject {
    Q_OBJECT

private slots:
    void templateNamesExactlyTheValuesTheProgramReads() {
        const Template t =
            readTemplate(QDir(templateFolder()).filePath(QStringLiteral("PellucorViewer.admx")));
        QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
        QCOMPARE(sorted(t.keys), QStringList{QString::fromUtf8(platform::kWindowsPolicyKey)});
        QSet<QString> read;
        for (const char* name : machine_policy_names::kAll)
            read.insert(QString::fromUtf8(name));
        QCOMPARE(sorted(t.valueNames), sorted(read));
        // The values the program accepts, and no other.
        QStringList regions;
        for (int i = 0; i < DeploymentSettings::kRegionCount; ++i)
            regions << QString::number(i);
        QCOMPARE(t.enumValues.value(QString::fromUtf8(machine_policy_names::kRegion)), regions);
        QCOMPARE(t.enumValues.value(QString::fromUtf8(machine_policy_names::kLanguage)),
                 (QStringList{QStringLiteral("zh"), QStringLiteral("en")}));
        QCOMPARE(t.onOff.value(QString::fromUtf8(machine_policy_names::kForbidRememberPassword)),
                 QStringLiteral("enabledValue=1 disabledValue=0 "));
    }

    void everyLanguageHoldsEveryTextTheTemplateNames_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en-US");
        QTest::newRow("Chinese") << QStringLiteral("zh-CN");
    }

    void everyLanguageHoldsEveryTextTheTemplateNames() {
        QFETCH(QString, language);
        const Template t =
            readTemplate(QDir(templateFolder()).filePath(QStringLiteral("PellucorViewer.admx")));
        QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
        const Resources r =
            readResources(QDir(templateFolder()).filePath(language + QStringLiteral("/PellucorViewer.adml")));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(sorted(r.strings), sorted(t.stringRefs));
        QCOMPARE(sorted(r.presentations), sorted(t.presentationRefs));
    }
};

QTEST_MAIN(TestPolicyTemplate)
#include "test_policy_template.moc"
