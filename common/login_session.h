#pragma once

#include "deployment.h"
#include "proxy.h"
#include "service_endpoint.h"
#include "written_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The account a login was made with.
struct LoginAccount {
    QString group;
    QString user;
    QString password;

    bool operator==(const LoginAccount& other) const {
        return group == other.group && user == other.user && password == other.password;
    }
};

// The credential files a provisioning saved into OpenVPN's config folder, by what they hold; empty
// until saved. A later provisioning overwrites the ones it gets to.
struct ProvisionedFiles {
    QString caCertificate;     // ca.crt
    QString tlsAuthKey;        // ta.key
    QString clientCertificate; // <certificate name>.crt
    QString clientKey;         // <certificate name>.key
    QString clientConfig;      // client.ovpn

    // In the order they are fetched.
    QStringList inFetchOrder() const {
        return {caCertificate, tlsAuthKey, clientCertificate, clientKey, clientConfig};
    }

    // What was written to each slot's path, so that only the program's own files are deleted.
    QHash<QString, WrittenFile> written;

    // The slots' files as they were written, in fetch order; empty slots are left out.
    QList<WrittenFile> writtenInFetchOrder() const {
        QList<WrittenFile> files;
        for (const QString& path : inFetchOrder()) {
            if (!path.isEmpty() && written.contains(path))
                files.append(written.value(path));
        }
        return files;
    }
};

// The login: the region service it talks to, the account whose device list came, and the files its
// provisioning saved.
struct LoginSession {
    QString serviceAddress;              // the service of the region chosen last
    std::optional<LoginAccount> account; // set once a login's device list has come
    ProvisionedFiles provisionedFiles;
    // The proxy the login chose, shared with every exchange it makes and with the tunnel start.
    std::shared_ptr<ProxyState> proxy = std::make_shared<ProxyState>();
    // The proxy login written for the tunnel beside the provisioned files; no path when none is.
    WrittenFile proxyLoginFile;

    // Every credential file this login wrote, as written: the provisioned files and the tunnel's
    // proxy login.
    QList<WrittenFile> credentialFiles() const {
        QList<WrittenFile> files = provisionedFiles.writtenInFetchOrder();
        if (!proxyLoginFile.path.isEmpty())
            files.append(proxyLoginFile);
        return files;
    }

    // Chooses the service of region `index` for the exchanges that follow; false, keeping the one
    // chosen before, for an index outside the region table.
    bool chooseRegion(const DeploymentSettings& deployment, int index) {
        if (index < 0 || index >= DeploymentSettings::kRegionCount)
            return false;
        serviceAddress = deployment.regions[static_cast<size_t>(index)].serviceAddress;
        return true;
    }

    // The service chosen last.
    ServiceEndpoint service(const DeploymentSettings& deployment, const QString& installRoot,
                            std::chrono::milliseconds limit) const {
        return ServiceEndpoint{serviceAddress, deployment, installRoot, limit, proxy};
    }
};
