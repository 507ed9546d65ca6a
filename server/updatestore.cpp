#include "updatestore.h"

#include "database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <quazip/JlCompress.h>
#include <quazip/quazip.h>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

namespace Corvane::Server {

namespace {
    /// The Ed25519 signature of data in Base64 with the key in the PEM file at keyPath.
    bool signArchive(const QByteArray& data, const std::string& keyPath, std::string& signature,
        std::string& error)
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> file(
            BIO_new_file(keyPath.c_str(), "r"), BIO_free);
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            file ? PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr,
            EVP_PKEY_free);
        if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
            error = "no Ed25519 private key in " + keyPath;
            return false;
        }
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
            EVP_MD_CTX_new(), EVP_MD_CTX_free);
        unsigned char bytes[64];
        size_t length = sizeof bytes;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
            || EVP_DigestSign(context.get(), bytes, &length,
                   reinterpret_cast<const unsigned char*>(data.constData()),
                   static_cast<size_t>(data.size()))
                != 1) {
            error = "cannot sign with " + keyPath;
            return false;
        }
        signature = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(length))
                        .toBase64()
                        .toStdString();
        return true;
    }
}

std::string UpdateStore::defaultSigningKeyPath(const std::string& dataDirectory)
{
    return dataDirectory + "/tls/update-signing-key.pem";
}

bool UpdateStore::ensureSigningKey(const std::string& dataDirectory, std::string& error)
{
    const QString path = QString::fromStdString(defaultSigningKeyPath(dataDirectory));
    if (QFile::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray pem = QByteArrayLiteral("-----BEGIN PRIVATE KEY-----\n")
        + QByteArray(TESSARO_DEMO_SIGNING_KEY) + QByteArrayLiteral("\n-----END PRIVATE KEY-----\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size()) {
        error = "cannot write " + path.toStdString();
        return false;
    }
    file.close();
    chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    return true;
}

UpdateStore::UpdateStore(Database& db, const std::string& dataDirectory)
    : db(db)
    , dataDirectory(dataDirectory)
{
}

bool UpdateStore::packRelease(const std::string& executablePath, const std::string& programName,
    const std::string& archivePath, std::string& error)
{
    const QString executable = QString::fromStdString(executablePath);
    if (!QFileInfo(executable).isFile()) {
        error = "cannot read " + executablePath;
        return false;
    }
    QuaZip zip(QString::fromStdString(archivePath));
    if (!zip.open(QuaZip::mdCreate)
        || !JlCompress::compressFile(&zip, executable, QString::fromStdString(programName))) {
        error = "cannot write " + archivePath;
        return false;
    }
    zip.close();
    if (zip.getZipError() != 0) {
        error = "cannot write " + archivePath;
        return false;
    }
    return true;
}

std::string UpdateStore::setting(const char* key) const
{
    Statement query = db.prepare("SELECT value FROM settings WHERE key = ?");
    query.bind(1, key);
    return query.step() ? query.text(0) : std::string();
}

bool UpdateStore::publish(const std::string& version, const std::string& archivePath,
    const std::string& signingKeyPath, std::string& error)
{
    QFile source(QString::fromStdString(archivePath));
    if (!source.open(QIODevice::ReadOnly)) {
        error = "cannot read " + archivePath;
        return false;
    }
    const QByteArray bytes = source.readAll();
    std::string signature;
    if (!signArchive(bytes, signingKeyPath, signature, error))
        return false;
    const QString directory = QString::fromStdString(dataDirectory) + QStringLiteral("/updates");
    QDir().mkpath(directory);
    const QString target = directory + QStringLiteral("/CorvaneWin.zip");
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        error = "cannot write " + target.toStdString();
        return false;
    }
    file.close();
    const std::string md5
        = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    Transaction transaction(db);
    Statement store = db.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    store.bind(1, "update_version").bind(2, version).run();
    store.bind(1, "update_md5").bind(2, md5).run();
    store.bind(1, "update_signature").bind(2, signature).run();
    transaction.commit();
    return true;
}

std::string UpdateStore::getLastVersion() const
{
    const std::string version = setting("update_version");
    return version.empty() ? defaultVersion : version;
}

std::string UpdateStore::getArchiveMd5() const { return setting("update_md5"); }

std::string UpdateStore::getArchiveSignature() const { return setting("update_signature"); }

bool UpdateStore::readArchive(const std::string& version, std::string& bytes) const
{
    if (getArchiveMd5().empty() || version != getLastVersion())
        return false;
    QFile file(QString::fromStdString(dataDirectory) + QStringLiteral("/updates/CorvaneWin.zip"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll().toStdString();
    return true;
}

}
