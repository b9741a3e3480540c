-- The module's settings: exactly one row, key auto_id.

CREATE TABLE public.sistem (
    auto_id                         bigint PRIMARY KEY DEFAULT 1 CHECK (auto_id = 1),
    otkupm_konto_rob                varchar(8),
    otkupm_kon_kom                  varchar(8),
    t                               varchar(4),
    tip_rj_za_otkupna_mesta         varchar(4),
    tip_robe_za_nizu_cenu           varchar(4),
    poslepodnevna_smena             integer DEFAULT 0,
    otkup_datum_isplate_print       date DEFAULT current_date,
    saldo_ambalaze_u_otkupnom_listu integer DEFAULT 0,
    max_broj_ambalaze_po_paleti     integer,
    rj_ulaz_otkup                   varchar(4),
    otkup_sledljivost               integer DEFAULT 1,
    otkup_da_pdv                    integer DEFAULT 0
);

-- Every reader selects the row without a condition: it is there from the start and stays.
INSERT INTO public.sistem DEFAULT VALUES;

CREATE FUNCTION public.sistem_ostaje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'Tabela sistem mora imati tačno jedan red.';
END;
$$;

CREATE TRIGGER sistem_bez_brisanja BEFORE DELETE ON public.sistem
    FOR EACH ROW EXECUTE FUNCTION public.sistem_ostaje();
CREATE TRIGGER sistem_bez_praznjenja BEFORE TRUNCATE ON public.sistem
    FOR EACH STATEMENT EXECUTE FUNCTION public.sistem_ostaje();
