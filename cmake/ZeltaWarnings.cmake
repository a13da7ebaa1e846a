# Common compile settings for every target of the project.
add_library(zelta_settings INTERFACE)
target_compile_options(zelta_settings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)
if(ZELTA_WERROR)
    target_compile_options(zelta_settings INTERFACE -Werror)
endif()
target_compile_definitions(zelta_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)
