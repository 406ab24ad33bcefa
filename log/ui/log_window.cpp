#include "log/ui/log_window.h"

#include "core/mailer_proof.h"
#include "core/user_state.h"
#include "log/log_export.h"
#include "log/log_structure_check.h"
#include "log/shared_log.h"
#include "table/qt/tzdbf_model.h"
#include "table/tzdbf.h"
#include "widgets/date_field.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

// How often an open window looks for pieces another copy logged.
constexpr int kRefreshMs = 3000;
// The orders of the order box, in its order.
constexpr LogOrder kBoxOrders[] = {LogOrder::Record, LogOrder::MailerNumber, LogOrder::Name,
                                   LogOrder::Date, LogOrder::ZipCode};
constexpr int kBoxOrderCount = int(std::size(kBoxOrders));

// The settings key of the columns' widths.
const QString kColumnsKey = QStringLiteral("MailingLog/columns");

// The columns first in the window, in their order, with their headings; the export's columns
// follow under the export's headings.
struct WindowColumn {
    const char* field;
    const char* heading;
};
constexpr WindowColumn kFirstColumns[] = {
    {"MAILERNUM", "Tracking Number"},
    {"RDATE", "Date"},
    {"SENTNAME0", "Addressee"},
    {"CITY", "City"},
    {"STATE", "State"},
    {"ZIP", "ZIP"},
    {"TOTAL", "Total"},
};

// The columns' fields in the window's order.
QStringList ColumnOrder() {
    QStringList order;
    for (const WindowColumn& c : kFirstColumns) order << QLatin1String(c.field);
    for (const ExportColumn& c : LogExportColumns()) {
        const QString field = QString::fromLatin1(c.field).toUpper();
        if (!order.contains(field)) order << field;
    }
    return order;
}

QString HeadingOf(const QString& field) {
    for (const WindowColumn& c : kFirstColumns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.heading);
    for (const ExportColumn& c : LogExportColumns())
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.heading);
    return field;
}

int DateKey(const QDate& d) {
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

} // namespace

LogFilterProxy::LogFilterProxy(const LogSearchIndex& index, QObject* parent)
    : QAbstractProxyModel(parent), index_(index) {}

void LogFilterProxy::setSourceModel(QAbstractItemModel* model) {
    beginResetModel();
    QAbstractProxyModel::setSourceModel(model);
    ordered_.clear();
    rows_.clear();
    rowOf_.clear();
    endResetModel();
}

void LogFilterProxy::SetQuery(const LogQuery& q) {
    query_ = q;
    beginResetModel();
    Filter();
    endResetModel();
}

void LogFilterProxy::SetOrder(LogOrder order) {
    order_ = order;
    beginResetModel();
    Sort();
    Filter();
    endResetModel();
}

void LogFilterProxy::Rebuild() {
    SetOrder(order_);
}

uint32_t LogFilterProxy::SourceRecNo(int sourceRow) const {
    return static_cast<const TTzDbfModel*>(sourceModel())->RecNoAt(sourceRow);
}

void LogFilterProxy::Sort() {
    ordered_.clear();
    if (!sourceModel()) return;
    const int count = sourceModel()->rowCount();
    ordered_.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const uint32_t n = SourceRecNo(row);
        if (n >= 1 && n <= index_.Count() && !index_.Deleted(n)) ordered_.push_back(row);
    }
    std::vector<uint32_t> recNos(size_t(count) + 1, 0);
    for (int row : ordered_) recNos[size_t(row)] = SourceRecNo(row);
    std::stable_sort(ordered_.begin(), ordered_.end(), [&](int a, int b) {
        return index_.Less(recNos[size_t(a)], recNos[size_t(b)], order_);
    });
}

void LogFilterProxy::Filter() {
    rows_.clear();
    rowOf_.assign(sourceModel() ? size_t(sourceModel()->rowCount()) : 0, -1);
    for (int row : ordered_) {
        if (!query_.Empty() && !index_.Matches(SourceRecNo(row), query_)) continue;
        rowOf_[size_t(row)] = int(rows_.size());
        rows_.push_back(row);
    }
}

uint32_t LogFilterProxy::RecNoAt(int proxyRow) const {
    return proxyRow >= 0 && size_t(proxyRow) < rows_.size() ? SourceRecNo(rows_[size_t(proxyRow)])
                                                            : 0;
}

QModelIndex LogFilterProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex LogFilterProxy::parent(const QModelIndex&) const {
    return {};
}

int LogFilterProxy::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int LogFilterProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex LogFilterProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel() || size_t(proxyIndex.row()) >= rows_.size())
        return {};
    return sourceModel()->index(rows_[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex LogFilterProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || size_t(sourceIndex.row()) >= rowOf_.size()) return {};
    const int row = rowOf_[size_t(sourceIndex.row())];
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant LogFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && sourceModel()) {
        const QVariant field = sourceModel()->headerData(section, orientation, Qt::DisplayRole);
        if (role == Qt::UserRole) return field;
        return role == Qt::DisplayRole ? QVariant(HeadingOf(field.toString())) : QVariant();
    }
    return orientation == Qt::Vertical && role == Qt::DisplayRole ? QVariant(section + 1)
                                                                  : QVariant();
}

LogWindow::LogWindow(const QString& logPath, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(logPath),
      openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("LogWindow"));
    setWindowTitle(QStringLiteral("Mailing Log"));
    setAttribute(Qt::WA_DeleteOnClose);

    log_ = std::make_unique<SharedLogUse>(path_, SharedLogUse::Opening::Later);
    model_ = std::make_unique<TTzDbfModel>(Log());
    proxy_ = new LogFilterProxy(index_, this);
    proxy_->setSourceModel(model_.get());
    connect(model_.get(), &QAbstractItemModel::modelReset, proxy_, &LogFilterProxy::Rebuild);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("leLogSearch"));
    search_->setPlaceholderText(QStringLiteral("Name, tracking number, city or ZIP"));
    search_->setClearButtonEnabled(true);
    from_ = new DateField(QStringLiteral("deLogFrom"), this);
    to_ = new DateField(QStringLiteral("deLogTo"), this);
    order_ = new QComboBox(this);
    order_->setObjectName(QStringLiteral("cbLogOrder"));
    order_->addItems({QStringLiteral("Newest First"), QStringLiteral("Mailer Number"),
                      QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Zip Code")});

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("tvLog"));
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setTextElideMode(Qt::ElideRight);

    track_ = new QPushButton(QStringLiteral("Track"), this);
    track_->setObjectName(QStringLiteral("btnTrack"));
    proof_ = new QPushButton(QStringLiteral("Open Proof"), this);
    proof_->setObjectName(QStringLiteral("btnOpenProof"));
    reprint_ = new QPushButton(QStringLiteral("Reprint"), this);
    reprint_->setObjectName(QStringLiteral("btnReprint"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("btnClose"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblLogStatus"));
    status_->setWordWrap(true);

    auto* filters = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setBuddy(search_);
    filters->addWidget(searchLabel);
    filters->addWidget(search_, 1);
    auto* fromLabel = new QLabel(QStringLiteral("&From:"), this);
    fromLabel->setBuddy(from_);
    filters->addWidget(fromLabel);
    filters->addWidget(from_);
    auto* toLabel = new QLabel(QStringLiteral("&To:"), this);
    toLabel->setBuddy(to_);
    filters->addWidget(toLabel);
    filters->addWidget(to_);
    auto* orderLabel = new QLabel(QStringLiteral("&Order:"), this);
    orderLabel->setBuddy(order_);
    filters->addWidget(orderLabel);
    filters->addWidget(order_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(track_);
    buttons->addWidget(proof_);
    buttons->addWidget(reprint_);
    buttons->addSpacing(12);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    resize(900, 500);

    connect(search_, &QLineEdit::textChanged, this, &LogWindow::ApplyQuery);
    connect(from_, &QLineEdit::textChanged, this, &LogWindow::ApplyQuery);
    connect(to_, &QLineEdit::textChanged, this, &LogWindow::ApplyQuery);
    connect(from_, &DateField::markChanged, this, &LogWindow::UpdateStatus);
    connect(to_, &DateField::markChanged, this, &LogWindow::UpdateStatus);
    connect(order_, &QComboBox::currentIndexChanged, this, &LogWindow::ApplyOrder);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &LogWindow::HeaderClicked);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogWindow::UpdateButtons);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &LogWindow::UpdateButtons);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &LogWindow::UpdateStatus);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!fitting_ && ordered_) userSized_ = true;
    });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(track_, &QPushButton::clicked, this, &LogWindow::Track);
    connect(proof_, &QPushButton::clicked, this, &LogWindow::OpenProof);
    connect(reprint_, &QPushButton::clicked, this, &LogWindow::Reprint);

    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { RefreshIfChanged(); });

    Reload();
}

LogWindow::~LogWindow() {
    view_->setModel(nullptr);
    proxy_->setSourceModel(nullptr);
    model_.reset();
}

table::TTzDbf& LogWindow::Log() const {
    return log_->Table();
}

void LogWindow::Reload() {
    const QFileInfo info(path_);
    seenSize_ = info.exists() ? info.size() : -1;
    seenTime_ = info.exists() ? info.lastModified() : QDateTime();
    QString trouble;
    try {
        table::TReportingOff quiet;
        // The other users of the process's log go on with it: it stays open.
        if (log_->OpenIfPresent()) {
            table::TTzDbf& log = Log();
            // One pass over the file under the shared lock serves the check and the index.
            std::vector<table::TFieldDef> fields;
            for (int i = 0; i < log.FieldCount(); ++i) fields.push_back(log.FieldDef(i));
            LogSearchIndex::Filler filler(index_, fields, log.TableLanguage());
            // A damaged log still lists what it holds; reports refuse it.
            if (const std::optional<LogDamage> damage = ReadCheckedLog(log, &filler))
                trouble = QString::fromStdString(LogDamageText(log.DbfFileName(), *damage));
        }
    } catch (const std::exception& e) {
        index_ = LogSearchIndex();
        trouble = QString::fromStdString(e.what());
    }
    setWindowTitle(trouble.isEmpty() ? QStringLiteral("Mailing Log")
                                     : QStringLiteral("Mailing Log - ") + trouble);
    model_->Refresh(); // the proxy orders and filters the new rows on the model's reset
    LayOutColumns();
    UpdateButtons();
    UpdateStatus();
}

void LogWindow::LayOutColumns() {
    QHeaderView* header = view_->horizontalHeader();
    if (proxy_->columnCount() == 0) return;
    if (!ordered_) {
        const QStringList order = ColumnOrder();
        int visual = 0;
        for (const QString& field : order)
            for (int logical = 0; logical < proxy_->columnCount(); ++logical)
                if (proxy_->headerData(logical, Qt::Horizontal, Qt::UserRole)
                        .toString()
                        .compare(field, Qt::CaseInsensitive) == 0) {
                    header->moveSection(header->visualIndex(logical), visual++);
                    break;
                }
        const QByteArray saved =
            QSettings(WindowStatePath(), QSettings::IniFormat).value(kColumnsKey).toByteArray();
        if (!saved.isEmpty() && header->restoreState(saved)) userSized_ = true;
        ordered_ = true;
    }
    if (userSized_) return;
    // Until the user sizes a column, each fits its heading and the texts shown; the tracking
    // number and the addressee whole, the others up to a width.
    fitting_ = true;
    const int widest = fontMetrics().horizontalAdvance(QString(18, u'0'));
    for (int logical = 0; logical < proxy_->columnCount(); ++logical) {
        view_->resizeColumnToContents(logical);
        const QString field = proxy_->headerData(logical, Qt::Horizontal, Qt::UserRole).toString();
        if (field != QLatin1String("MAILERNUM") && field != QLatin1String("SENTNAME0") &&
            header->sectionSize(logical) > widest)
            header->resizeSection(logical, widest);
    }
    fitting_ = false;
}

void LogWindow::SaveColumns() {
    if (!userSized_ || !ordered_) return;
    QSettings settings(WindowStatePath(), QSettings::IniFormat);
    settings.setValue(kColumnsKey, view_->horizontalHeader()->saveState());
}

QString LogWindow::StatusText() const {
    const int shown = ShownRows();
    QString text =
        shown == 1 ? QStringLiteral("1 piece shown") : QStringLiteral("%1 pieces shown").arg(shown);
    for (const auto& [label, field] : {std::pair{"From", from_}, std::pair{"To", to_}})
        if (field->Marked())
            text += QStringLiteral(". %1: %2").arg(QLatin1String(label), field->Problem());
    return text;
}

void LogWindow::UpdateStatus() {
    status_->setText(StatusText());
}

bool LogWindow::RefreshIfChanged() {
    const QFileInfo info(path_);
    const qint64 size = info.exists() ? info.size() : -1;
    if (size == seenSize_ && (!info.exists() || info.lastModified() == seenTime_)) return false;
    const uint32_t selected = SelectedRecNo();
    Reload();
    for (int row = 0; selected && row < proxy_->rowCount(); ++row)
        if (proxy_->RecNoAt(row) == selected) {
            view_->selectRow(row);
            break;
        }
    return true;
}

void LogWindow::ApplyQuery() {
    proxy_->SetQuery(LogQuery::Of(search_->text(), DateKey(from_->Date()), DateKey(to_->Date())));
    UpdateButtons();
}

void LogWindow::ApplyOrder(int comboIndex) {
    if (comboIndex < 0 || comboIndex >= kBoxOrderCount) return;
    proxy_->SetOrder(kBoxOrders[comboIndex]);
}

void LogWindow::HeaderClicked(int section) {
    const QString field = model_->headerData(section, Qt::Horizontal).toString();
    for (int combo = 0; combo < kBoxOrderCount; ++combo) {
        const LogOrderKey* key = LogOrderKeyOf(kBoxOrders[combo]);
        if (key && field.compare(QLatin1String(key->field), Qt::CaseInsensitive) == 0) {
            order_->setCurrentIndex(order_->currentIndex() == combo ? 0 : combo);
            return;
        }
    }
}

int LogWindow::ShownRows() const {
    return proxy_->rowCount();
}

uint32_t LogWindow::SelectedRecNo() const {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : proxy_->RecNoAt(rows.first().row());
}

QString LogWindow::SelectedNumber() const {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return QString();
    const int column = Log().Active() ? Log().FieldIndex("MAILERNUM") : -1;
    if (column < 0) return QString();
    return proxy_->index(rows.first().row(), column).data().toString().trimmed();
}

void LogWindow::UpdateButtons() {
    const bool any = SelectedRecNo() != 0;
    track_->setEnabled(any);
    proof_->setEnabled(any);
    reprint_->setEnabled(any);
}

void LogWindow::Track() {
    const QString number = SelectedNumber();
    if (number.isEmpty()) return;
    const QUrl url(TrackingUrlFor(number));
    if (!openUrl_(url))
        QMessageBox::information(this, QStringLiteral("Track"),
                                 QStringLiteral("No web browser could open the tracking page:\n") +
                                     url.toString());
}

void LogWindow::OpenProof() {
    const uint32_t rec = SelectedRecNo();
    const QString number = SelectedNumber();
    if (!rec || number.isEmpty()) return;
    const int key = index_.Date(rec);
    const QDate printed(key / 10000, key / 100 % 100, key % 100);
    const QString path = MailerProofPath(number, printed);
    if (!QFileInfo(path).isFile()) {
        QMessageBox::warning(this, QStringLiteral("Open Proof"),
                             QStringLiteral("There is no PDF proof of ") + number +
                                 QStringLiteral(":\n") + path);
        return;
    }
    if (!openUrl_(QUrl::fromLocalFile(path)))
        QMessageBox::warning(this, QStringLiteral("Open Proof"),
                             QStringLiteral("No program could open the PDF proof:\n") + path);
}

void LogWindow::Reprint() {
    const QString number = SelectedNumber();
    if (!number.isEmpty()) emit reprintRequested(number);
}

void LogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshIfChanged();
    QWidget::changeEvent(event);
}

void LogWindow::showEvent(QShowEvent* event) {
    timer_->start();
    QWidget::showEvent(event);
}

void LogWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes a dialog: from any child that leaves it alone.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogWindow::closeEvent(QCloseEvent* event) {
    SaveColumns();
    QWidget::closeEvent(event);
}

void LogWindow::hideEvent(QHideEvent* event) {
    SaveColumns();
    timer_->stop();
    QWidget::hideEvent(event);
}

} // namespace qm
