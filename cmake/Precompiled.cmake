# Precompiled headers: the Qt and standard headers that nearly every file of
# the libraries includes are parsed once per library instead of once per
# file, about a third less work for a small file. Only headers from outside
# the project go in, so changing a project header rebuilds no more than
# before. The test programs go without: Qt's test library writes each
# folder into its programs' definitions, so they would need one header per
# folder, and that costs more than it saves.
# ccache does not cache a file that uses a precompiled header (unless made
# sloppy about it), so where ccache already makes rebuilds cheap they stay off.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(pch_default OFF)
else()
    set(pch_default ON)
endif()
option(VELLUMARK_PCH "Precompile the common Qt and standard headers" ${pch_default})

set(VELLUMARK_PCH_CORE
    <algorithm> <functional> <memory> <optional> <vector>
    <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>
    <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(VELLUMARK_PCH_WIDGETS ${VELLUMARK_PCH_CORE}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout>
    <QGridLayout> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QMessageBox> <QPainter> <QPushButton> <QRadioButton>
    <QStatusBar> <QTabWidget> <QTableView> <QToolBar> <QToolButton>
    <QTreeWidget> <QVBoxLayout> <QWidget>)

# vellumark_pch(target headers...): target precompiles these headers.
# vellumark_pch_from(target other): target uses the headers that other
# precompiled; both must be compiled with the same definitions (the compiler
# refuses the header otherwise, and -Werror makes that an error).
function(vellumark_pch target)
    if(VELLUMARK_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()
function(vellumark_pch_from target other)
    if(VELLUMARK_PCH)
        target_precompile_headers(${target} REUSE_FROM ${other})
    endif()
endfunction()
