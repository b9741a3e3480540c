-- Core objects: the one-row relation, iif, the row-id sequences and document numbering.

SET search_path = public;

-- One row, always: sequence and function values are selected from it.
CREATE TABLE public.dummy (
    dummy boolean PRIMARY KEY DEFAULT true CHECK (dummy)
);
INSERT INTO public.dummy VALUES (true);

CREATE FUNCTION public.dummy_ostaje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'Tabela dummy mora imati tačno jedan red.';
END;
$$;

CREATE TRIGGER dummy_bez_brisanja BEFORE DELETE ON public.dummy
    FOR EACH ROW EXECUTE FUNCTION public.dummy_ostaje();
CREATE TRIGGER dummy_bez_praznjenja BEFORE TRUNCATE ON public.dummy
    FOR EACH STATEMENT EXECUTE FUNCTION public.dummy_ostaje();

-- Plain SQL so the planner inlines it as CASE: the branch not taken is never
-- evaluated (a division by zero there does not fail the query).
CREATE FUNCTION public.iif(boolean, numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';

CREATE FUNCTION public.iif(boolean, integer, integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';

CREATE FUNCTION public.iif(boolean, bigint, bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';

-- Row ids; each table file ties its sequence to its column.
CREATE SEQUENCE public.otkupm_auto_id_seq;
CREATE SEQUENCE public.otkupm1_auto_id_seq;
CREATE SEQUENCE public.amb_promet_auto_id_seq;
CREATE SEQUENCE public.otkupm1_palete_auto_id_seq;
CREATE SEQUENCE public.otkup_obr_rob_auto_id_seq;
CREATE SEQUENCE public.otkup_obr_rob2_auto_id_seq;
CREATE SEQUENCE public.otkup_obr_rob_palete_auto_id_seq;
CREATE SEQUENCE public.paleta_sif_broj_seq;

-- Document numbers. Each numbered table/column pair draws from its own
-- sequence: a number handed out is never handed out again, and a caller never
-- waits for another session's open transaction (a counter row would stay
-- locked until that session commits).
CREATE TABLE public.brojaci (
    tabela   text NOT NULL,
    kolona   text NOT NULL,
    sekvenca text NOT NULL UNIQUE,
    PRIMARY KEY (tabela, kolona)
);

CREATE SEQUENCE public.brojac_otkupm_dokument_seq;
CREATE SEQUENCE public.brojac_otkup_obr_rob_dokument_seq;
CREATE SEQUENCE public.brojac_obr_rob_dokument_seq;
INSERT INTO public.brojaci (tabela, kolona, sekvenca) VALUES
    ('otkupm',        'dokument', 'brojac_otkupm_dokument_seq'),
    ('otkup_obr_rob', 'dokument', 'brojac_otkup_obr_rob_dokument_seq'),
    ('obr_rob',       'dokument', 'brojac_obr_rob_dokument_seq');

CREATE FUNCTION public.f_sledeci(a_tabela text, a_kolona text) RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
    v_sekvenca text;
    v_max      bigint;
    v_broj     bigint;
    v_kljuc    integer := hashtext(a_tabela || '.' || a_kolona);
BEGIN
    -- The catalog directly: the information_schema views cost milliseconds a call.
    IF NOT EXISTS (
        SELECT 1
          FROM pg_catalog.pg_class c
          JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
          JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid
         WHERE n.nspname = 'public'
           AND c.relkind IN ('r', 'p')
           AND c.relname = a_tabela
           AND a.attname = a_kolona
           AND a.attnum > 0
           AND NOT a.attisdropped
           AND pg_catalog.has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) THEN
        RAISE EXCEPTION 'f_sledeci: kolona %.% ne postoji.', a_tabela, a_kolona
            USING ERRCODE = 'invalid_parameter_value';
    END IF;

    SELECT b.sekvenca INTO v_sekvenca
      FROM brojaci b WHERE b.tabela = a_tabela AND b.kolona = a_kolona;

    IF NOT FOUND THEN
        -- First use of a new pair: create its sequence once.
        PERFORM pg_advisory_xact_lock(hashtext('f_sledeci'), 0);
        SELECT b.sekvenca INTO v_sekvenca
          FROM brojaci b WHERE b.tabela = a_tabela AND b.kolona = a_kolona;
        IF NOT FOUND THEN
            v_sekvenca := 'brojac_' || md5(a_tabela || '.' || a_kolona) || '_seq';
            EXECUTE format('CREATE SEQUENCE public.%I', v_sekvenca);
            INSERT INTO brojaci (tabela, kolona, sekvenca)
                VALUES (a_tabela, a_kolona, v_sekvenca);
        END IF;
    END IF;

    -- Drawing and catching up with numbers already in the table is serialized
    -- by a session lock held only for this call, not for the transaction.
    PERFORM pg_advisory_lock(hashtext('f_sledeci'), v_kljuc);
    BEGIN
        -- Only all-digit numbers of up to nine digits count. The numbered tables carry a
        -- partial index on exactly this expression, so the maximum is one index probe.
        EXECUTE format(
            'SELECT coalesce(max(btrim(%1$I::text)::bigint), 0) FROM public.%2$I
              WHERE btrim(%1$I::text) ~ ''^[0-9]{1,9}$''',
            a_kolona, a_tabela)
            INTO v_max;
        v_broj := nextval(format('public.%I', v_sekvenca)::regclass);
        IF v_broj <= v_max THEN
            v_broj := v_max + 1;
            PERFORM setval(format('public.%I', v_sekvenca)::regclass, v_broj);
        END IF;
        PERFORM pg_advisory_unlock(hashtext('f_sledeci'), v_kljuc);
    EXCEPTION WHEN OTHERS OR query_canceled THEN
        PERFORM pg_advisory_unlock(hashtext('f_sledeci'), v_kljuc);
        RAISE;
    END;

    IF v_broj > 2147483647 THEN
        RAISE EXCEPTION 'f_sledeci: brojevi za %.% su iscrpljeni.', a_tabela, a_kolona
            USING ERRCODE = 'numeric_value_out_of_range';
    END IF;
    RETURN v_broj;
END;
$$;
