# Sourced by the crawl benchmarks. serve_site SITE NGINX_DIR LATENCY_MS serves the folder SITE with nginx
# on a free loopback port, each response held back LATENCY_MS by the echo module's echo_sleep (0: not held
# back, and the module is not loaded), and logs
# when each answer was sent to NGINX_DIR/access.log. Sets nginx_pid and start_url; stop_site stops nginx.
echo_module=/usr/lib/nginx/modules/ngx_http_echo_module.so
nginx_pid=""

stop_site()
{
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
}

serve_site()
{
    local site=$1 dir=$2 latency_ms=$3 port load_echo="" held_back=""
    if [ "$latency_ms" != 0 ]; then
        load_echo="load_module $echo_module;"
        # Every answer, found or not, waits the latency first.
        held_back="        location / {
            echo_sleep $(echo "scale=3; $latency_ms / 1000" | bc);
            echo_exec @file;
        }
        location @file { }"
    fi
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkdir -p "$dir/temp"
    cat > "$dir/nginx.conf" <<CONF
$load_echo
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
worker_rlimit_nofile 8192;
events { worker_connections 4096; }
http {
    # When each answer was sent, for the time from fotorake's last request to the end of its run.
    log_format sent '\$msec';
    access_log $dir/access.log sent;
    include /etc/nginx/mime.types;
    keepalive_requests 1000000;
    client_body_temp_path $dir/temp/body;
    proxy_temp_path $dir/temp/proxy;
    fastcgi_temp_path $dir/temp/fastcgi;
    uwsgi_temp_path $dir/temp/uwsgi;
    scgi_temp_path $dir/temp/scgi;
    server {
        listen 127.0.0.1:$port;
        root $site;
$held_back
    }
}
CONF
    nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" &
    nginx_pid=$!
    start_url="http://127.0.0.1:$port/index.html"
    for _ in $(seq 100); do
        python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=0.5).close()' \
            "$port" 2>/dev/null && break
        sleep 0.1
    done
}
