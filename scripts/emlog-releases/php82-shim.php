<?php
// Prepended (auto_prepend_file) to emlog 5.x and 6.x on PHP 8.2; emlog pro needs nothing.
// It only brings back what PHP removed, with the old behaviour; emlog's own logic is untouched.

// Removed in PHP 8.0. doStripslashes() asks on every request; magic quotes are off.
if (!function_exists('get_magic_quotes_gpc')) {
    function get_magic_quotes_gpc() { return false; }
}
if (!function_exists('get_magic_quotes_runtime')) {
    function get_magic_quotes_runtime() { return false; }
}

// PHP 8.1 made mysqli throw; emlog checks return values and ->error instead.
mysqli_report(MYSQLI_REPORT_OFF);

// emlog 5.x talks to the database through ext/mysql (removed in PHP 7.0). These are the
// functions its include/lib/mysql.php calls, on mysqli, with the old "last link" default.
if (!function_exists('mysql_connect')) {
    define('MYSQL_ASSOC', MYSQLI_ASSOC);
    define('MYSQL_NUM', MYSQLI_NUM);
    define('MYSQL_BOTH', MYSQLI_BOTH);
    $GLOBALS['emlog_shim_link'] = null;

    function emlog_shim_link($link) { return $link instanceof mysqli ? $link : $GLOBALS['emlog_shim_link']; }

    // "host:port" as emlog's installer writes DB_HOST; mysqli takes the port apart.
    function mysql_connect($server = '', $user = '', $password = '') {
        $host = $server;
        $port = null;
        if (preg_match('/^(.*):(\d+)$/', $server, $m)) { $host = $m[1]; $port = (int)$m[2]; }
        $link = mysqli_init();
        if (!@mysqli_real_connect($link, $host === '' ? 'localhost' : $host, $user, $password, null, $port)) {
            return false;
        }
        // emlog sends SET NAMES only when the server version string compares above '4.1',
        // which "10.11.x-MariaDB" does not.
        mysqli_set_charset($link, 'utf8');
        return $GLOBALS['emlog_shim_link'] = $link;
    }
    function mysql_select_db($name, $link = null) { return mysqli_select_db(emlog_shim_link($link), $name); }
    function mysql_query($sql, $link = null) { return mysqli_query(emlog_shim_link($link), $sql); }
    function mysql_fetch_array($result, $type = MYSQL_BOTH) {
        return $result instanceof mysqli_result ? (mysqli_fetch_array($result, $type) ?? false) : false;
    }
    function mysql_fetch_row($result) {
        return $result instanceof mysqli_result ? (mysqli_fetch_row($result) ?? false) : false;
    }
    function mysql_num_rows($result) { return $result instanceof mysqli_result ? mysqli_num_rows($result) : false; }
    function mysql_num_fields($result) { return $result instanceof mysqli_result ? mysqli_num_fields($result) : false; }
    function mysql_insert_id($link = null) { return mysqli_insert_id(emlog_shim_link($link)); }
    function mysql_affected_rows($link = null) { return mysqli_affected_rows(emlog_shim_link($link)); }
    function mysql_error($link = null) {
        $l = emlog_shim_link($link);
        return $l ? mysqli_error($l) : (string)mysqli_connect_error();
    }
    function mysql_errno($link = null) {
        $l = emlog_shim_link($link);
        return $l ? mysqli_errno($l) : mysqli_connect_errno();
    }
    function mysql_get_server_info($link = null) { return mysqli_get_server_info(emlog_shim_link($link)); }
    function mysql_real_escape_string($s, $link = null) {
        $l = emlog_shim_link($link);
        return $l ? mysqli_real_escape_string($l, (string)$s) : addslashes((string)$s);
    }
    function mysql_close($link = null) {
        $l = emlog_shim_link($link);
        if ($l === $GLOBALS['emlog_shim_link']) $GLOBALS['emlog_shim_link'] = null;
        return $l ? mysqli_close($l) : false;
    }
}
